#include "numeric/plain_score.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/number_parse.h"

namespace numeric {
namespace {

// Random score texts about the plain shape (up to eight whole digits, leading zeros among them,
// up to ten decimals), each followed by a byte that ends a number field, and the extremes of the
// shape.
std::vector<std::string> score_texts() {
  std::vector<std::string> texts = {"9999999.999999999",
                                    "-9999999.999999999",
                                    "-0.999999999",
                                    "0.999999999",
                                    "+0000009.9",
                                    "9999999",
                                    "-9999999",
                                    "0",
                                    "-0.",
                                    "12345678",
                                    "1.1234567891"};
  std::mt19937 random(0x5EED0023);
  const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::string(pick(2) == 0 ? "-" : pick(3) == 0 ? "+" : "");
    if (pick(3) == 0) text += std::string(static_cast<std::size_t>(pick(2)), '0');
    for (int d = 1 + pick(pick(1) == 0 ? 1 : 7); d > 0; --d)
      text += static_cast<char>('0' + pick(9));
    if (pick(2) == 0) {
      text += '.';
      for (int d = pick(10); d > 0; --d) text += static_cast<char>('0' + pick(9));
    }
    texts.push_back(text);
  }
  return texts;
}

// Reads `text` as the roster reads a score: followed by `after`, with room to read past it.
const char* read(const std::string& text, char after, PlainScore& score) {
  static std::string bytes;
  bytes = text + after + std::string(16, 'x');
  const char* const stop = read_plain_score(bytes.data(), bytes.data() + text.size() + 1, score);
  return stop == nullptr ? nullptr : text.data() + (stop - bytes.data());
}

TEST(PlainScore, ItsCeilingBoundsTheValueOfEveryReadOfIt) {
  for (const std::string& text : score_texts()) {
    const std::size_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const std::size_t point = text.find('.');
    const std::size_t whole = (point == std::string::npos ? text.size() : point) - sign;
    const std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    const bool plain = whole <= kPlainScoreDigits && decimals <= kPlainScoreDecimals;
    for (const char after : {',', '\r', ' '}) {
      PlainScore score;
      const char* const stop = read(text, after, score);
      // A text of the shape stops at its end; any other is no plain score, or stops at a digit.
      ASSERT_EQ(stop == text.data() + text.size(), plain) << "'" << text << "'";
      if (!plain) continue;
      const double ceiling = plain_score_ceiling(score);
      EXPECT_LE(parse_double_text(text).value, ceiling) << text;
      EXPECT_LE(parse_single_text(text).value, ceiling) << text;
    }
  }
}

// Scores against bounds at and about their values, whole and not, and the extremes.
TEST(CeilingDigits, AdmitTheScoresThatTheirCeilingAdmits) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<double> bounds = {0.0,        -0.0,
                                0.5,        -0.5,
                                1,          -1,
                                2,          -2,
                                2.5,        -2.5,
                                9999999,    9999998.5,
                                1e7,        -9999999,
                                -1e7,       1e300,
                                -1e300,     5e-324,
                                -5e-324,    kInfinity,
                                -kInfinity, std::numeric_limits<double>::quiet_NaN()};
  std::mt19937 random(7);
  for (int i = 0; i < 40; ++i) {
    bounds.push_back(std::uniform_int_distribution<int>(-60, 60)(random) +
                     std::uniform_int_distribution<int>(0, 3)(random) * 0.25);
  }
  std::vector<std::string> texts = score_texts();
  texts.resize(4000);
  for (const double bound : bounds) {
    CeilingDigits digits;
    digits.set(bound);
    for (const std::string& text : texts) {
      PlainScore score;
      if (read(text, ',', score) == nullptr) continue;
      ASSERT_EQ(digits.admits(score), plain_score_ceiling(score) <= bound)
          << "'" << text << "' against " << bound;
    }
  }
}

}  // namespace
}  // namespace numeric
