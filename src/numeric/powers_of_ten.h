// The powers of ten of the number code: the exact ones that a 64-bit integer holds, and the
// stored factors of the extended format, one for each nonzero octal digit of a decimal exponent,
// 10^1 … 10^7, 10^8 … 10^56, 10^64 … 10^320 and their reciprocals, each rounded to nearest to a
// 64-bit significand.
#ifndef NUMERIC_POWERS_OF_TEN_H_
#define NUMERIC_POWERS_OF_TEN_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "numeric/extended.h"

namespace numeric {

namespace powers_detail {
inline constexpr std::array<std::uint64_t, 20> kExactPowers = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();
}  // namespace powers_detail

// 10^n for n from 0 to 19, every power of ten that a 64-bit integer holds, exactly.
constexpr std::uint64_t exact_power_of_ten(int n) {
  return powers_detail::kExactPowers[static_cast<std::size_t>(n)];
}

// How many digits each octal position of a decimal exponent has a stored factor for: 1 to 7
// for 10^1 … 10^7 and 10^8 … 10^56, 1 to 5 for 10^64 … 10^320.
inline constexpr int kStoredDigitsOfPosition[3] = {7, 7, 5};

// The largest magnitude of a decimal exponent that the stored factors cover: three octal
// digits, the highest at most 5.
inline constexpr int kLargestPowerOfTen = 383;

// The stored 10^(digit × 8^position) (power_of_ten) or 10^-(digit × 8^position); position 0 to 2,
// digit 1 to kStoredDigitsOfPosition[position].
Extended stored_power_of_ten(int position, int digit);
Extended stored_reciprocal_power_of_ten(int position, int digit);

// value × 10^exponent as the number code forms it: for each nonzero octal digit of |exponent|,
// lowest position first, one product with that digit's stored factor (the reciprocal when the
// exponent is negative), each product rounded to a 64-bit significand. |exponent| at most
// kLargestPowerOfTen.
Extended scale_by_power_of_ten(Extended value, int exponent);

}  // namespace numeric

#endif  // NUMERIC_POWERS_OF_TEN_H_
