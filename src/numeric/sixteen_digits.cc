#include "numeric/sixteen_digits.h"

#include <bit>

#include "numeric/extended.h"
#include "numeric/ieee_bits.h"
#include "numeric/point_limits.h"
#include "numeric/powers_of_ten.h"

namespace numeric {
namespace {

// 922 × 2^-64: about 0.4998 of a unit in the sixteenth digit, what the digits are rounded by.
constexpr std::uint64_t kRoundingUnits = 922;

// The point position k of the magnitude, exactly (see point_limits.h).
int point_position(double magnitude) {
  const IeeeBits<double> bits(magnitude);
  // The position of the top bit of the significand: the magnitude is at least 2^binary_exponent.
  const int binary_exponent = bits.exponent() + 63 - std::countl_zero(bits.significand());
  // 78913 / 2^18 is log10(2) to six digits: the estimate is at most one off, and the limits
  // settle it.
  int point = ((binary_exponent * 78913) >> 18) + 1;
  if (point < kLowestPoint) point = kLowestPoint;
  if (point > kHighestPoint) point = kHighestPoint;
  while (magnitude >= point_limit(point)) ++point;
  while (magnitude < point_limit(point - 1)) --point;
  return point;
}

// f >= 1 - 922 × 2^-64 for a normalized f.
bool reaches_digit_limit(Extended f) {
  return f.exponent > -64 || (f.exponent == -64 && f.significand >= 0 - kRoundingUnits);
}

}  // namespace

SixteenDigits sixteen_digits(double magnitude) {
  int point = point_position(magnitude);
  Extended f = scale_by_power_of_ten(extended_from_double(magnitude), -point);
  if (reaches_digit_limit(f)) {
    f = multiply(f, stored_reciprocal_power_of_ten(0, 1));
    ++point;
  }
  // The exact k puts f within a few rounding steps of [0.1, 1), so its significand lands at
  // bits 60 to 64 of a 128-bit fraction in units of 2^-128, where adding 922 × 2^-64 is exact
  // and the sum stays below 1.
  const Uint128 sum =
      (Uint128{f.significand} << (128 + f.exponent)) + (Uint128{kRoundingUnits} << 64);
  const auto high = static_cast<std::uint64_t>(sum >> 64);
  const auto low = static_cast<std::uint64_t>(sum);
  const Uint128 scaled =
      Uint128{high} * exact_power_of_ten(16) + ((Uint128{low} * exact_power_of_ten(16)) >> 64);
  return {static_cast<std::uint64_t>(scaled >> 64), point};
}

}  // namespace numeric
