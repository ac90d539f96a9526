#include "numeric/powers_of_ten.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/big_integer.h"

namespace numeric {
namespace {

using testing_support::BigInteger;
using testing_support::compare_binary_with_decimal;

struct Factor {
  int position;
  int digit;
  int decimal_exponent;  // digit × 8^position
};

std::vector<Factor> all_factors() {
  std::vector<Factor> factors;
  for (int position = 0; position < 3; ++position) {
    for (int digit = 1; digit <= kStoredDigitsOfPosition[position]; ++digit) {
      factors.push_back({position, digit, digit << (3 * position)});
    }
  }
  return factors;
}

// A stored factor s × 2^e is 10^n rounded to nearest when 10^n lies within half a unit of its
// last bit: (2s - 1) × 2^(e-1) <= 10^n <= (2s + 1) × 2^(e-1), checked in exact integers.
void expect_nearest(Extended factor, int decimal_exponent) {
  ASSERT_EQ(factor.significand >> 63, 1U) << "10^" << decimal_exponent << " is not normalized";
  BigInteger below(factor.significand - 1);  // 2s - 1 = 2(s - 1) + 1
  below.shift_left(1);
  below += BigInteger(1);
  BigInteger above(factor.significand);  // 2s + 1
  above.shift_left(1);
  above += BigInteger(1);
  EXPECT_TRUE(
      compare_binary_with_decimal(below, factor.exponent - 1, BigInteger(1), decimal_exponent) <= 0)
      << "10^" << decimal_exponent;
  EXPECT_TRUE(
      compare_binary_with_decimal(above, factor.exponent - 1, BigInteger(1), decimal_exponent) >= 0)
      << "10^" << decimal_exponent;
}

TEST(StoredPowersOfTen, EachIsThePowerRoundedToNearest) {
  for (const Factor& f : all_factors()) {
    expect_nearest(stored_power_of_ten(f.position, f.digit), f.decimal_exponent);
    expect_nearest(stored_reciprocal_power_of_ten(f.position, f.digit), -f.decimal_exponent);
  }
}

TEST(ScaleByPowerOfTen, MultipliesByOneFactorPerOctalDigitLowestFirst) {
  const Extended start = extended_from_integer(123456789012345678);
  // 10^-10 is octal 12: the stored 10^-2, then the stored 10^-8.
  EXPECT_EQ(scale_by_power_of_ten(start, -10),
            multiply(multiply(start, stored_reciprocal_power_of_ten(0, 2)),
                     stored_reciprocal_power_of_ten(1, 1)));
  // 10^323 is octal 503: the stored 10^3, then (no 10^0 × 8) the stored 10^320.
  EXPECT_EQ(scale_by_power_of_ten(start, 323),
            multiply(multiply(start, stored_power_of_ten(0, 3)), stored_power_of_ten(2, 5)));
  // 10^-346 is octal 532: 10^-2, 10^-24, 10^-320.
  EXPECT_EQ(scale_by_power_of_ten(start, -346),
            multiply(multiply(multiply(start, stored_reciprocal_power_of_ten(0, 2)),
                              stored_reciprocal_power_of_ten(1, 3)),
                     stored_reciprocal_power_of_ten(2, 5)));
  EXPECT_EQ(scale_by_power_of_ten(start, 0), start);
  // Exact powers give exact products: 12 × 10^5.
  EXPECT_EQ(scale_by_power_of_ten(extended_from_integer(12), 5), extended_from_integer(1'200'000));
}

}  // namespace
}  // namespace numeric
