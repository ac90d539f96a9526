// The first stage of the text forms of singles and doubles: a magnitude reduced to sixteen
// significant decimal digits with the platform's extended arithmetic, each product rounded as
// the platform rounds it, so that values near a half of the last digit come out as they do there.
#ifndef NUMERIC_SIXTEEN_DIGITS_H_
#define NUMERIC_SIXTEEN_DIGITS_H_

#include <cstdint>

namespace numeric {

// The magnitude 0.d1…d16 × 10^point, the sixteen digits as one integer from 10^15 to
// 10^16 - 1: d1 is never 0, trailing zeros are kept.
struct SixteenDigits {
  std::uint64_t digits;
  int point;
};

// For a positive finite magnitude (a single passes as the double of the same value). The
// digits are those after the point of f + 922 × 2^-64, dropping the rest, where f is the
// magnitude brought below 1 - 922 × 2^-64 by the stored factors.
SixteenDigits sixteen_digits(double magnitude);

}  // namespace numeric

#endif  // NUMERIC_SIXTEEN_DIGITS_H_
