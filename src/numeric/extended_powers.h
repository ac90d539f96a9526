// The stored powers of ten of the extended format: one factor for each nonzero octal digit of a
// decimal exponent, 10^1 … 10^7, 10^8 … 10^56, 10^64 … 10^320 and their reciprocals, each
// rounded to nearest to a 64-bit significand.
#ifndef NUMERIC_EXTENDED_POWERS_H_
#define NUMERIC_EXTENDED_POWERS_H_

#include "numeric/extended.h"

namespace numeric {

// The largest magnitude of a decimal exponent that the stored factors cover: three octal
// digits, the highest at most 5.
inline constexpr int kLargestPowerOfTen = 383;

// The stored 10^(digit × 8^position) (power_of_ten) or 10^-(digit × 8^position); position 0 or 1
// with digit 1 to 7, or position 2 with digit 1 to 5.
Extended stored_power_of_ten(int position, int digit);
Extended stored_reciprocal_power_of_ten(int position, int digit);

// value × 10^exponent as the number code forms it: for each nonzero octal digit of |exponent|,
// lowest position first, one product with that digit's stored factor (the reciprocal when the
// exponent is negative), each product rounded to a 64-bit significand. |exponent| at most
// kLargestPowerOfTen.
Extended scale_by_power_of_ten(Extended value, int exponent);

}  // namespace numeric

#endif  // NUMERIC_EXTENDED_POWERS_H_
