/*
 * Checks the value and the fault that number texts give, first with tables of hand-picked texts,
 * then with random ones. The double table goes through both parse_double_text and
 * parse_double_text_byte_by_byte, so the one-pass reading and the general path must agree on it.
 * The random test takes the general path as the reference for parse_plain_double. The last test
 * covers what narrowing a double to a single adds: a second rounding and an overflow limit of its
 * own.
 */
#include "numeric/number_parse.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace numeric {
namespace {

constexpr NumberFault kNone = NumberFault::kNone;
constexpr NumberFault kOverflow = NumberFault::kOverflow;
constexpr NumberFault kMismatch = NumberFault::kTypeMismatch;

// A faulty case lists the value 0.0F, because the value is compared even when a fault is expected.
struct SingleCase {
  const char* text;
  float value;
  NumberFault fault;
};

TEST(ParseSingleText, FieldTextsOfTheDataFiles) {
  // The two smallest magnitudes straddle a rounding limit: the smallest subnormal single is
  // 2^-149, about 1.4013E-45, and half of it is about 0.7006E-45, so 0.7E-45 falls to 0. &HFFFF is
  // -1 because its upper 16 bits are clear and it is read as a 16-bit integer; the & after &HFFFF&
  // asks for 32 bits and gives 65535.
  const SingleCase cases[] = {
      {" 1.5E+07 ", 15'000'000.0F, kNone},
      {".5", 0.5F, kNone},
      {"-0", 0.0F, kNone},
      {"abc", 0.0F, kNone},
      {"12abc", 12.0F, kNone},
      {"1.2.3", 1.2F, kNone},  // a second point ends the number
      {"1E", 1.0F, kNone},     // an exponent letter without digits is exponent 0
      {"\"12\"", 0.0F, kNone},
      {"3.4028235E38", std::numeric_limits<float>::max(), kNone},
      {"3.4028236E38", 0.0F, kOverflow},
      {"1E-400", 0.0F, kNone},
      {"&HFFFF", -1.0F, kNone},
      {"&H10000", 65536.0F, kNone},
      {"&HFFFF&", 65535.0F, kNone},
      {"&17", 15.0F, kNone},
      {"&O17", 15.0F, kNone},
      {"&H", 0.0F, kNone},
      {"12%", 12.0F, kNone},
      {"12#", 12.0F, kNone},
      {"1.5%", 0.0F, kMismatch},
      {"40000%", 0.0F, kMismatch},
      {"1.4E-45", std::numeric_limits<float>::denorm_min(), kNone},
      {"0.7E-45", 0.0F, kNone},  // below half the smallest subnormal single
      {"1E39", 0.0F, kOverflow},
  };
  for (const SingleCase& c : cases) {
    const ParsedSingle parsed = parse_single_text(c.text);
    EXPECT_EQ(parsed.fault, c.fault) << c.text;
    // Comparing bits tells +0 from -0, which == holds equal: the text -0 must give +0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(parsed.value), std::bit_cast<std::uint32_t>(c.value))
        << c.text;
  }
}

// The text is a std::string because some cases are assembled at run time with repeated(); `shows`
// names the rule at stake when a case fails.
struct DoubleCase {
  std::string text;
  double value;
  NumberFault fault;
  const char* shows;
};

std::string repeated(char byte, std::size_t count) { return std::string(count, byte); }

TEST(ParseDoubleText, DecimalRadixAndMarks) {
  // The long texts are measured against the 255 examined bytes. "1.5" and 251 blanks make 254
  // bytes, so the % is the 255th and is seen; one more blank hides it. In the radix form the count
  // starts after the letter: 254 zeros and the 1 fill it, and the 2 is left out. &H-8000 negates
  // to FFFF8000h, whose upper bits are set, so it is read as the 32-bit value -32768.
  const DoubleCase cases[] = {
      {"-12.5E-2", -0.125, kNone, "sign, point and exponent"},
      {" 1.234567890123457D+15 ", 1234567890123457.0, kNone, "D exponent, exact"},
      {"1E39", 1e39, kNone, "beyond the singles"},
      {"1E309", 0.0, kOverflow, "beyond the doubles"},
      {"1.7976931348623158E308", 1.7976931348623157e308, kNone, "rounds to the largest double"},
      {"1.7976931348623159E308", 0.0, kOverflow, "beyond 2^1024 - 2^970"},
      {"4.9E-324", 4.9e-324, kNone, "the smallest subnormal"},
      {"2.4703282292062328E-324", 4.9e-324, kNone, "just above half of it rounds up"},
      {"2.4703282292062327E-324", 0.0, kNone, "just below half of it is 0"},
      {"1 2\t3\n4\r5", 12345.0, kNone, "blank, TAB, LF and CR are ignored inside"},
      {"\t\n 7", 7.0, kNone, "leading blanks, TAB and LF"},
      {"- 1 . 5 e - 1", -0.15, kNone, "ignored bytes between every part"},
      {"+.", 0.0, kNone, "a lone sign and point"},
      {"-0.000", 0.0, kNone, "zero is +0"},
      {"0E999", 0.0, kNone, "zero whatever its exponent"},
      {"-1E-400", -0.0, kNone, "an underflow keeps its sign"},
      {"000123.4500", 123.45, kNone, "leading and trailing zeros"},
      {"12.34E-1", 1.234, kNone, "three decimals that the exponent leaves"},
      {"-0.005#", -0.005, kNone, "three decimals before a mark"},
      {".000000000000000000001234", 1.234e-21, kNone, "zeros after the point move it"},
      {"123456789012345678999", 123456789012345678000.0, kNone,
       "digits after the 18th are dropped, not rounded, but move the point"},
      {"1.234567890123456789E-5", 1.23456789012345678e-5, kNone, "18 digits kept"},
      {"1E" + repeated('9', 40), 0.0, kOverflow, "a long exponent clamps"},
      {"1E-" + repeated('9', 40), 0.0, kNone, "a long negative exponent clamps"},
      {"0." + repeated('0', 300) + "1E305", 0.0, kNone,
       "only 255 bytes are examined: the digit 1 is beyond them"},
      {repeated('0', 254) + "12", 1.0, kNone, "the 255th byte is the last one examined"},
      {"1.5" + repeated(' ', 251) + "%", 0.0, kMismatch, "a mark as the 255th byte is seen"},
      {"1.5" + repeated(' ', 252) + "%", 1.5, kNone, "a mark beyond it is not"},
      {"12\t%", 12.0, kNone, "a mark after ignored bytes"},
      {"-32768%", -32768.0, kNone, "the integer range"},
      {"32768%", 0.0, kMismatch, "beyond the integer range"},
      {"12.%", 0.0, kMismatch, "a point, even with no fraction"},
      {"1E2%", 0.0, kMismatch, "an exponent"},
      {"%", 0.0, kMismatch, "a % without a number"},
      {"-%", 0.0, kMismatch, "a sign is no number"},
      {"-&", 0.0, kNone, "an & after a lone sign marks the whole number 0"},
      {"+&", 0.0, kNone, "either sign"},
      {".&", 0.0, kMismatch, "a lone point is no whole number"},
      {"!", 0.0, kNone, "! needs no number"},
      {"1.5!", 1.5, kNone, "! after any number"},
      {"1.5#", 1.5, kNone, "# after any number"},
      {"2147483647&", 2147483647.0, kNone, "the long integer range"},
      {"2147483648&", 0.0, kMismatch, "beyond the long integer range"},
      {"1E400%", 0.0, kOverflow, "the overflow is found before the mark"},
      {"&h7fff", 32767.0, kNone, "letters in either case"},
      {"&HFFFFFFFF", -1.0, kNone, "32-bit two's complement"},
      {"&H80000000", -2147483648.0, kNone, "the lowest 32-bit value"},
      {"&H123456789", 0x23456789, kNone, "more than 32 bits keep the lowest 32"},
      {"&H-1", -1.0, kNone, "a sign after the letter"},
      {"&H-FFFF", -65535.0, kNone, "a negated value with upper bits set stays 32-bit"},
      {"&H-8000", -32768.0, kNone, "-8000h: upper bits set, 32-bit"},
      {"&o777", 511.0, kNone, "octal"},
      {"&778", 63.0, kNone, "8 is no octal digit"},
      {"&HFFFF%", -1.0, kNone, "a 16-bit value fits %"},
      {"&H10000%", 0.0, kMismatch, "65536 does not"},
      {"&H 1", 0.0, kNone, "nothing is ignored in the radix form"},
      {"&H%", 0.0, kNone, "a radix form without digits is the number 0"},
      {"&H" + repeated('0', 254) + "12", 1.0, kNone, "255 bytes from the byte after the letter"},
      {"&X12", 0.0, kNone, "an ampersand without H or O starts octal digits at once"},
  };
  for (const DoubleCase& c : cases) {
    // The general path alone reads them the same.
    for (const ParsedDouble parsed :
         {parse_double_text(c.text), parse_double_text_byte_by_byte(c.text)}) {
      EXPECT_EQ(parsed.fault, c.fault) << c.shows;
      // The sign of zero counts here too: -1E-400 has a significant digit and underflows to -0.0,
      // while -0.000 has none and gives +0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed.value), std::bit_cast<std::uint64_t>(c.value))
          << c.shows << ": " << parsed.value;
    }
  }
}

// Random texts of the plain forms' shapes and beyond them (too many digits, a second point, an
// exponent without digits or with five), each followed by a byte that ends the number or one that
// the general path reads on: wherever the plain forms take a text, they give what the general
// path gives for the bytes they took, and for the whole text when the byte after them ends it.
TEST(ParsePlainDouble, GivesWhatTheGeneralPathGives) {
  // The fixed seed repeats the same texts from run to run with one standard library; another may
  // map the generator's output to ranges differently.
  std::mt19937 random(0x5EED0022);
  // Both bounds are included: pick(3) == 0 holds one time in four, and pick(9) gives any decimal
  // digit.
  const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + pick(9));
    return text;
  };
  // The first three end the number; after the others the decimal form reads on. The pick(11) below
  // must follow the size of this list.
  const std::string followers[] = {"", ",", "x", "\r", " ", ".", "E", "d", "%", "#", "&", "\n"};
  int taken_texts = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = std::string(pick(3) == 0 ? "-" : pick(4) == 0 ? "+" : "");
    if (pick(3) == 0) text += std::string(static_cast<std::size_t>(pick(3)), '0');
    // Usually up to 8 digits, sometimes up to 21, which passes the 19 that the plain forms accept.
    // No digit at all is possible too.
    text += digits(pick(3) == 0 ? pick(21) : pick(8));
    if (pick(1) == 0) text += "." + digits(pick(3) == 0 ? pick(21) : pick(4));
    if (pick(4) == 0) text += ".";
    if (pick(3) == 0) {
      text += "EeDd"[pick(3)];
      if (pick(1) == 0) text += pick(1) == 0 ? "-" : "+";
      text += digits(pick(5));
    }
    const std::string follower = followers[pick(11)];
    const std::string field_text = text + follower;
    ParsedDouble plain{};
    const std::size_t taken = parse_plain_double(field_text, plain);
    // A refused text has nothing to compare; the count checked after the loop keeps the test from
    // passing on refusals alone.
    if (taken == 0) continue;
    ++taken_texts;
    const std::string shown = "'" + field_text + "', " + std::to_string(taken) + " bytes taken";
    const ParsedDouble alone = parse_double_text_byte_by_byte(field_text.substr(0, taken));
    ASSERT_EQ(plain.fault, alone.fault) << shown;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(plain.value), std::bit_cast<std::uint64_t>(alone.value))
        << shown;
    // Looked up from `taken`, not from the length of `text`, because the plain form may stop
    // earlier or take the follower as well: "12" followed by "E" is taken as three bytes. At the
    // end of the text a comma stands in, a byte that ends the number.
    const char after = taken < field_text.size() ? field_text[taken] : ',';
    // These must be the bytes of kReadsOn in number_parse.cc. After one of them the whole text may
    // rightly differ: for "40000%" the plain form takes five bytes and gives 40000, but the
    // general path reports a type mismatch.
    if (std::string_view(". \t\n\rEeDd!#%&").find(after) == std::string_view::npos) {
      const ParsedDouble whole = parse_double_text_byte_by_byte(field_text);
      ASSERT_EQ(plain.fault, whole.fault) << shown;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(plain.value),
                std::bit_cast<std::uint64_t>(whole.value))
          << shown;
    }
  }
  EXPECT_GT(taken_texts, 100000);  // the shapes reach the plain forms
}

// The midpoint lies between the largest single and 2^128. The tie goes to even, which is 2^128, so
// the conversion gives an infinity and single_of reports an overflow.
TEST(ParseSingleText, RoundsTheDoubleWithItsOwnOverflow) {
  // The double 3.40282356779733661637539395458142568448E38 is the midpoint 2^128 - 2^103.
  EXPECT_EQ(parse_single_text("3.4028235677973366E38").fault, kOverflow);
  // This text reads as the double just below the midpoint, 2^75 less, so it rounds down to the
  // largest single.
  EXPECT_EQ(parse_single_text("3.4028235677973362E38").value, std::numeric_limits<float>::max());
  EXPECT_EQ(parse_single_text("-3.4028235E38").value, -std::numeric_limits<float>::max());
  // Rounded from the double, once: 1 + 2^-24 is a tie that goes to even.
  EXPECT_EQ(parse_single_text("1.000000059604644775390625").value, 1.0F);
  // 1E39 is finite as a double, so parse_decimal gets as far as the % and rejects it for the
  // exponent; single_of passes that fault on before it converts anything. Without the mark the
  // same number overflows.
  EXPECT_EQ(parse_single_text("1E39%").fault, kMismatch);  // the mark comes first
}

}  // namespace
}  // namespace numeric
