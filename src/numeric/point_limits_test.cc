/*
 * Checks every stored limit against its exact value in big integers, so no rounding can hide an
 * error. A limit passes when it is not below the exact value and the next double down is.
 */
#include "numeric/point_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/ieee_bits.h"
#include "support/big_integer.h"

namespace numeric {
namespace {

using testing_support::BigInteger;
using testing_support::compare_binary_with_decimal;

// (1 - 922 × 2^-64) × 10^k = (2^64 - 922) × 10^k × 2^-64.
const BigInteger kLimitNumerator(0 - std::uint64_t{922});

// How the positive finite double d compares with (1 - 922 × 2^-64) × 10^k, exactly.
std::strong_ordering compare_with_limit(double d, int k) {
  const IeeeBits<double> bits(d);
  // Both sides are multiplied by 2^64, hence the 64 added to the exponent: the limit becomes the
  // integer 2^64 - 922 times 10^k.
  return compare_binary_with_decimal(BigInteger(bits.significand()), bits.exponent() + 64,
                                     kLimitNumerator, k);
}

TEST(PointLimits, EachIsTheSmallestDoubleNotBelowItsLimit) {
  for (int k = kLowestPoint - 1; k <= kHighestPoint; ++k) {
    const double limit = point_limit(k);
    if (std::isinf(limit)) {
      // Infinity is right only if even the largest finite double falls short.
      EXPECT_TRUE(compare_with_limit(std::numeric_limits<double>::max(), k) < 0) << k;
      continue;
    }
    EXPECT_TRUE(compare_with_limit(limit, k) >= 0) << k;
    const double below = std::nextafter(limit, 0.0);
    // Below the smallest subnormal comes 0, which is no positive magnitude to compare.
    if (below > 0) {
      EXPECT_TRUE(compare_with_limit(below, k) < 0) << k;
    }
  }
  // The ends: every positive double reaches the lowest limit, none the highest.
  EXPECT_EQ(point_limit(kLowestPoint - 1), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(std::isinf(point_limit(kHighestPoint)));
  EXPECT_LT(point_limit(kHighestPoint - 1), std::numeric_limits<double>::max());
}

}  // namespace
}  // namespace numeric
