/*
 * Checks how doubles and singles split into fields, against tables of values worked out by hand.
 * Each table row goes through one shared template, which compares five accessors; the masked
 * magnitude and the infinity constant are checked separately after the rows.
 */
#include "numeric/ieee_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace numeric {
namespace {

template <typename Float>
struct FieldsCase {
  Float value;
  bool sign;
  int biased_exponent;
  typename IeeeBits<Float>::Bits fraction;
  typename IeeeBits<Float>::Bits significand;
  int exponent;
};

template <typename Float>
void expect_fields(const FieldsCase<Float>& c) {
  const IeeeBits<Float> bits(c.value);
  // Names the failing row in hex, which shows the value exactly, down to subnormals.
  SCOPED_TRACE(testing::Message() << std::hexfloat << c.value);
  EXPECT_EQ(bits.sign(), c.sign);
  EXPECT_EQ(bits.biased_exponent(), c.biased_exponent);
  EXPECT_EQ(bits.fraction(), c.fraction);
  EXPECT_EQ(bits.significand(), c.significand);
  EXPECT_EQ(bits.exponent(), c.exponent);
}

TEST(IeeeBits, FieldsOfDoubles) {
  using Limits = std::numeric_limits<double>;
  // For 1.0 the exponent is -1074 - 1 + 1023 = -52, and 2^52 × 2^-52 gives 1 back. Subnormals and
  // the smallest normal share -1074; only the hidden bit separates them. The infinity row pins
  // plain field arithmetic, not a value.
  const FieldsCase<double> cases[] = {
      {0.0, false, 0, 0, 0, -1074},
      {-0.0, true, 0, 0, 0, -1074},
      {Limits::denorm_min(), false, 0, 1, 1, -1074},
      {-0x0.8p-1022, true, 0, 0x8000000000000, 0x8000000000000, -1074},
      {Limits::min(), false, 1, 0, 0x10000000000000, -1074},
      {1.0, false, 1023, 0, 0x10000000000000, -52},
      {-1.5, true, 1023, 0x8000000000000, 0x18000000000000, -52},
      {Limits::max(), false, 2046, 0xFFFFFFFFFFFFF, 0x1FFFFFFFFFFFFF, 971},
      {-Limits::infinity(), true, 2047, 0, 0x10000000000000, 972},
  };
  for (const auto& c : cases) expect_fields(c);
  EXPECT_EQ(IeeeBits<double>(-Limits::infinity()).magnitude_bits(), IeeeBits<double>::kInfinity);
  // Only the order is checked, since a NaN's fraction is nonzero but its exact bits may vary.
  EXPECT_GT(IeeeBits<double>(-Limits::quiet_NaN()).magnitude_bits(), IeeeBits<double>::kInfinity);
  EXPECT_EQ(IeeeBits<double>(-2.5).magnitude(), 2.5);
}

TEST(IeeeBits, FieldsOfSingles) {
  using Limits = std::numeric_limits<float>;
  const FieldsCase<float> cases[] = {
      {0.0f, false, 0, 0, 0, -149},
      {Limits::denorm_min(), false, 0, 1, 1, -149},
      {Limits::min(), false, 1, 0, 0x800000, -149},
      {-1.0f, true, 127, 0, 0x800000, -23},
      {Limits::max(), false, 254, 0x7FFFFF, 0xFFFFFF, 104},
  };
  for (const auto& c : cases) expect_fields(c);
  // 0x80000000 - 0x00800000: exponent bits all ones, fraction zero.
  EXPECT_EQ(IeeeBits<float>::kInfinity, 0x7F800000u);
  EXPECT_EQ(IeeeBits<float>(-Limits::infinity()).magnitude_bits(), IeeeBits<float>::kInfinity);
}

}  // namespace
}  // namespace numeric
