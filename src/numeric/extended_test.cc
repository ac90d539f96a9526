/*
 * Pins the integer extended arithmetic to exact bits, with cases worked out by hand. The
 * conversions from integers and doubles come first, as they must be exact; then the one rounding
 * in multiply, and the one rounding into a double or a single. The tables lean towards ties,
 * carries and the ends of each format's range, where a wrong rounding rule shows first. Each table
 * row carries a text that a failure prints.
 */
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

namespace numeric {
namespace {

// The normalized significand of every power of two; with exponent -63 it is 1.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

TEST(ExtendedFromInteger, NormalizesTheSignificand) {
  EXPECT_EQ(extended_from_integer(0), (Extended{0, 0}));
  EXPECT_EQ(extended_from_integer(1), (Extended{kTop, -63}));
  // 10 is 1010 in binary with 60 zero bits above it, so it moves up 60 places and the exponent
  // becomes -60.
  EXPECT_EQ(extended_from_integer(10), (Extended{0xA000000000000000, -60}));
  EXPECT_EQ(extended_from_integer(~std::uint64_t{0}), (Extended{~std::uint64_t{0}, 0}));
}

TEST(ExtendedFromDouble, IsExactForNormalAndSubnormalValues) {
  EXPECT_EQ(extended_from_double(1.0), (Extended{kTop, -63}));
  // The sign is dropped: the result is the magnitude 1.5, whose significand is 1.5 × 2^63.
  EXPECT_EQ(extended_from_double(-1.5), (Extended{0xC000000000000000, -63}));
  EXPECT_EQ(extended_from_double(0.0), (Extended{0, 0}));
  EXPECT_EQ(extended_from_double(std::numeric_limits<double>::denorm_min()),
            (Extended{kTop, -1074 - 63}));
  // The largest double has 53 one bits; at the top of 64 they leave 11 zero bits, hence the final
  // F800.
  EXPECT_EQ(extended_from_double(std::numeric_limits<double>::max()),
            (Extended{0xFFFFFFFFFFFFF800, 1023 - 63}));
}

struct ProductCase {
  Extended a;
  Extended b;
  Extended product;
  const char* shows;
};

TEST(Multiply, RoundsTheProductToNearestTiesToEven) {
  const std::uint64_t all = ~std::uint64_t{0};
  // In the first tie, 1.5 × (2^63 + 1) is C000000000000000h + 1.5, halfway between last digits 1
  // and 2, and the even 2 wins. In the row with `all` twice, the upper half of the product is 2^64
  // - 2 and the lower half is 1, far below a tie; the exponent is 0 + 0 + 63 + 1 = 64.
  const ProductCase cases[] = {
      {{kTop, -63}, {0xA000000000000000, -60}, {0xA000000000000000, -60}, "1 × 10 is exact"},
      {{kTop | 1, -63}, {kTop | 1, -63}, {kTop | 2, -63}, "(1 + 2^-63)^2: 2^-126 dropped"},
      {{kTop | 1, -63},
       {0xC000000000000000, -63},
       {0xC000000000000002, -63},
       "1.5 (1 + 2^-63): half of the last bit, ties to the even 2"},
      {{kTop | 3, -63},
       {0xC000000000000000, -63},
       {0xC000000000000004, -63},
       "a tie above an odd last bit rounds up"},
      {{all, 0}, {all, 0}, {all - 1, 64}, "(2^64-1)^2 = 2^128 - 2^65 + 1 keeps 2^64 - 2"},
      {{0x9027C4D1C386BBC4, -63},
       {0xE34F72048812C911, -63},
       {kTop, -62},
       "a product within half a unit below 2 carries out of the top bit"},
      {{0, 0}, {all, 5}, {0, 0}, "zero stays zero"},
  };
  for (const ProductCase& c : cases) {
    EXPECT_EQ(multiply(c.a, c.b), c.product) << c.shows;
    // The order of the factors must not matter, so each row is tried both ways.
    EXPECT_EQ(multiply(c.b, c.a), c.product) << c.shows;
  }
}

struct RoundingCase {
  Extended value;
  std::uint64_t double_bits;  // 0x7FF0000000000000: overflow
  std::uint32_t single_bits;  // 0x7F800000: overflow
  const char* shows;
};

// Both formats are rounded from the same Extended, so the single is never the result of rounding a
// double again.
TEST(RoundToBinary, RoundsOnceWithGradualUnderflowAndOverflowThresholds) {
  // A normal double keeps 53 of the 64 bits, so the low 11 decide and 400h is exactly half a unit;
  // a single drops 40 bits, which is why the same rows give it plain 1.
  const RoundingCase cases[] = {
      {{kTop, -63}, 0x3FF0000000000000, 0x3F800000, "1"},
      {{kTop | 0x400, -63}, 0x3FF0000000000000, 0x3F800000, "1 + 2^-53 ties to even 1"},
      {{kTop | 0xC00, -63}, 0x3FF0000000000002, 0x3F800000, "1 + 3 × 2^-53 ties up to even"},
      {{kTop | 0x401, -63}, 0x3FF0000000000001, 0x3F800000, "just above a tie rounds up"},
      {{~std::uint64_t{0}, -64}, 0x3FF0000000000000, 0x3F800000, "1 - 2^-64 carries to 1"},
      // The midpoint between the largest finite value and 2^1024 (2^128) overflows; a bit less
      // gives the largest finite value.
      {{0xFFFFFFFFFFFFFC00, 1024 - 64}, 0x7FF0000000000000, 0x7F800000, "2^1024 - 2^970"},
      {{0xFFFFFFFFFFFFFBFF, 1024 - 64}, 0x7FEFFFFFFFFFFFFF, 0x7F800000, "just below it"},
      {{0xFFFFFF8000000000, 128 - 64}, 0x47EFFFFFF0000000, 0x7F800000, "2^128 - 2^103"},
      {{0xFFFFFF7FFFFFFFFF, 128 - 64}, 0x47EFFFFFF0000000, 0x7F7FFFFF, "just below it"},
      // Subnormals: one rounding of the full 64-bit significand at the subnormal's last bit.
      {{kTop, -1074 - 63}, 0x0000000000000001, 0, "the smallest subnormal double"},
      {{kTop, -1075 - 63}, 0, 0, "half of it ties to the even 0"},
      {{kTop | 1, -1075 - 63}, 0x0000000000000001, 0, "just above half rounds up"},
      {{0xC000000000000000, -1074 - 63}, 0x0000000000000002, 0, "1.5 units ties to even 2"},
      {{0xA000000000000000, -1074 - 63}, 0x0000000000000001, 0, "1.25 units rounds down"},
      {{kTop, -1076 - 63}, 0, 0, "a quarter unit is 0"},
      {{~std::uint64_t{0}, -1022 - 64},
       0x0010000000000000,
       0,
       "just below the smallest normal rounds up into the normals"},
      {{0xFFFFFFFFFFFFF7FF, -1022 - 64}, 0x000FFFFFFFFFFFFF, 0, "the largest subnormal"},
      {{kTop, -149 - 63}, 0x36A0000000000000, 0x00000001, "the smallest subnormal single"},
      {{kTop, -150 - 63}, 0x3690000000000000, 0, "half of it ties to the even 0"},
      {{0xC000000000000000, -150 - 63}, 0x3698000000000000, 0x00000001, "three quarters"},
      {{0, 0}, 0, 0, "zero"},
  };
  for (const RoundingCase& c : cases) {
    const std::optional<double> d = round_to_double(c.value);
    // The infinity pattern in the table marks a row whose result must be empty.
    if (c.double_bits == 0x7FF0000000000000) {
      EXPECT_FALSE(d.has_value()) << c.shows;
    } else {
      // ASSERT rather than EXPECT, so that the test ends before an empty result is read.
      ASSERT_TRUE(d.has_value()) << c.shows;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(*d), c.double_bits) << c.shows;
    }
    const std::optional<float> s = round_to_single(c.value);
    if (c.single_bits == 0x7F800000) {
      EXPECT_FALSE(s.has_value()) << c.shows;
    } else {
      ASSERT_TRUE(s.has_value()) << c.shows;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(*s), c.single_bits) << c.shows;
    }
  }
}

}  // namespace
}  // namespace numeric
