/*
 * Compares the text and line forms of 16-bit integers, singles and doubles with exact expected
 * strings, so the sign position, the rounding and the choice of notation are all pinned down
 * character by character. Tables of values and texts feed loops over text_form, and a small helper
 * turns the line forms, which are views into a buffer, into strings as well. A failed row does not
 * stop its loop, so one run shows every row that differs.
 */
#include "numeric/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace numeric {
namespace {

struct IntegerCase {
  std::int16_t value;
  const char* text;
};

// -32768 has no positive counterpart in 16 bits; the formatter negates it as an int, which gives
// 32768.
TEST(TextForm, Integers) {
  const IntegerCase cases[] = {
      {0, " 0"}, {-32768, "-32768"}, {32767, " 32767"}, {7, " 7"}, {-40, "-40"}, {1000, " 1000"},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(text_form(c.value), c.text) << c.value;
}

struct SingleCase {
  float value;
  const char* text;
};

// Whole values below 10^7 are written straight from an integer; the other nonzero rows go through
// the sixteen digits, cut to seven. For 0.0000123 the digits are 123 with k = -4, so n - k = 7 and
// the notation stays without exponent.
TEST(TextForm, Singles) {
  const SingleCase cases[] = {
      {0.0F, " 0"},
      {-0.0F, " 0"},  // negative zero has the blank sign position
      {7.0F, " 7"},
      {-7.0F, "-7"},
      {40.0F, " 40"},
      {100.0F, " 100"},
      {1.5F, " 1.5"},
      {0.5F, " .5"},
      {-0.25F, "-.25"},
      {0.1F, " .1"},
      {0.01F, " .01"},  // sixteen digits 9999999776482582, k = -2, round up into k = -1
      {2.0F / 3.0F, " .6666667"},
      {-1234.5678F, "-1234.568"},
      {1234567.0F, " 1234567"},
      {9999999.0F, " 9999999"},
      {1234566.5F, " 1234567"},  // an eighth digit of exactly 5 rounds up, odd or even
      {1234567.5F, " 1234568"},
      {12345678.0F, " 1.234568E+07"},
      {10000000.0F, " 1E+07"},
      {0.0000123F, " .0000123"},
      {0.00001234F, " 1.234E-05"},  // n - k = 8 digits after the point: more than 7
      {0.0000001F, " .0000001"},
      {0.00000001F, " 1E-08"},
      {3.4028235e38F, " 3.402823E+38"},
      {1.4e-45F, " 1.401298E-45"},
      {9.9999997e-5F, " .0001"},  // a carry out of d1 moves the point
      {123.0F, " 123"},
      {1e-10F, " 1E-10"},
  };
  for (const SingleCase& c : cases) EXPECT_EQ(text_form(c.value), c.text) << c.text;
}

struct DoubleCase {
  double value;
  const char* text;
};

// The limit here is 16: 1e-16 has n = 1 and k = -15, so n - k = 16 still fits, while 1e-17 gives
// 17 and takes an exponent.
TEST(TextForm, Doubles) {
  const DoubleCase cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {0.1, " .1"},
      {2.0 / 3.0, " .6666666666666666"},
      {0.1 + 0.2, " .3"},
      {8.3, " 8.300000000000001"},
      {512.06, " 512.0599999999999"},
      {512.07, " 512.07"},  // 512.07000000000005002…: a remainder near one half is dropped
      {1234.0, " 1234"},
      {123456789.0, " 123456789"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {12345678901234567.0, " 1.234567890123457D+16"},
      {1.5e20, " 1.5D+20"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1e100, " 1D+100"},
      {-1.7976931348623157e308, "-1.797693134862316D+308"},
      {4.9e-324, " 4.940656458412465D-324"},
      {1234567890123456.0, " 1234567890123456"},
      {0.000123456789012345, " 1.23456789012345D-04"},
      {-0.5, "-.5"},
  };
  for (const DoubleCase& c : cases) EXPECT_EQ(text_form(c.value), c.text) << c.text;
}

// An infinity keeps its sign, but a NaN gets the blank even when its sign bit is set, hence the
// negated NaN.
TEST(TextForm, NonFiniteValuesHaveAShortWord) {
  EXPECT_EQ(text_form(std::numeric_limits<double>::infinity()), " INF");
  EXPECT_EQ(text_form(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_EQ(text_form(-std::numeric_limits<double>::quiet_NaN()), " NAN");
}

template <typename Value>
std::string line_form(Value value) {
  NumberTextBuffer buffer;
  // The copy is made while `buffer` still exists, since the view points into it.
  return std::string(format_line_form(value, buffer));
}

TEST(LineForm, IsTheTextFormAndOneBlank) {
  // The braced type selects the 16-bit overload; a plain 0 would be an int, ambiguous among the
  // three.
  EXPECT_EQ(line_form(std::int16_t{0}), " 0 ");
  EXPECT_EQ(line_form(0.0F), " 0 ");
  EXPECT_EQ(line_form(0.0), " 0 ");
  EXPECT_EQ(line_form(std::int16_t{-32768}), "-32768 ");
  EXPECT_EQ(line_form(12345678.0F), " 1.234568E+07 ");
  // The longest line form fills the buffer.
  EXPECT_EQ(line_form(-1.7976931348623157e308), "-1.797693134862316D+308 ");
}

}  // namespace
}  // namespace numeric
