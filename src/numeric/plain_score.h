// The plain text of a score, as the game writes nearly every one: a sign, one to seven whole
// digits, then maybe a point and up to nine decimals. Its whole digits alone bound the value
// that a read gives it, and that is all a roster's load needs to know of a score that cannot
// enter the kept ones: such a score is passed over without being parsed.
#ifndef NUMERIC_PLAIN_SCORE_H_
#define NUMERIC_PLAIN_SCORE_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "numeric/digit_words.h"

namespace numeric {

inline constexpr std::size_t kPlainScoreDigits = 7;
inline constexpr std::size_t kPlainScoreDecimals = 9;

// What the text of a plain score shows of its value.
struct PlainScore {
  bool negative = false;
  bool fraction = false;   // a point follows the whole digits
  std::size_t digits = 0;  // how many whole digits, 1 to kPlainScoreDigits
  std::uint64_t word = 0;  // the eight bytes from the first whole digit on, as a text word
};

// The plain score whose text starts at `at`, before `end`: where its text stops, when that is
// before `end` too; null when the text is no plain score or runs on to `end`. Reads up to
// kPlainScoreReadBytes from `at` on, past `end` too: they must be readable, whatever they hold.
inline constexpr std::size_t kPlainScoreReadBytes = 1 + 8 + kPlainScoreDecimals;
inline const char* read_plain_score(const char* at, const char* end, PlainScore& score) {
  score.negative = *at == '-';
  if (score.negative || *at == '+') ++at;
  score.word = text_word(at);
  // Seven whole digits at most: a byte of the word is none.
  const std::uint64_t other = non_digit_bytes(score.word);
  if (other == 0) return nullptr;
  score.digits = static_cast<std::size_t>(std::countr_zero(other)) / 8;
  if (score.digits == 0) return nullptr;
  at += score.digits;
  score.fraction = *at == '.';
  if (score.fraction) {
    ++at;
    const char* const last = at + kPlainScoreDecimals;
    while (at != last && static_cast<unsigned char>(*at - '0') <= 9) ++at;
  }
  return at < end ? at : nullptr;
}

// The contract of a plain score: parse_double_text and parse_single_text give its text, alone
// or followed by a byte that ends the number, a value at most its ceiling. A whole part w below
// 10^7 reads exactly, as a double and as a single: the ceiling of a whole score is w (-w when
// negative). With decimals the value lies below w + 1 (when negative, at most -w), and neither
// the extended products that read it nor the rounding to a single take it further from there
// than a fraction of one: one more is a margin to spare, w + 2 (1 - w when negative).
inline double plain_score_ceiling(const PlainScore& score) {
  const double whole = digits_value(score.word, score.digits);
  if (score.negative) return score.fraction ? 1 - whole : -whole;
  return score.fraction ? whole + 2 : whole;
}

// A bound, turned into the whole digits of the plain scores whose ceiling is at most it, so that
// a score is compared with the bound as its digits stand, without their value. For each form of
// score (negative or not, with a point or not) and each count of whole digits: the digits in
// order (digits_in_order) pass when they are at most the form's highest, a negative score's
// when their complement is. Every form of score gets the answer that comparing its ceiling with
// the bound gives.
class CeilingDigits {
 public:
  // Works the digits out for `bound`; until the first call nothing passes.
  void set(double bound);
  double bound() const { return bound_; }

  bool admits(const PlainScore& score) const {
    const std::uint64_t flip = std::uint64_t{0} - std::uint64_t{score.negative};
    return (digits_in_order(score.word, score.digits) ^ flip) <=
           highest_[index(score.negative, score.fraction, score.digits)];
  }

 private:
  static std::size_t index(bool negative, bool fraction, std::size_t digits) {
    return (std::size_t{negative} * 2 + std::size_t{fraction}) * 8 + digits;
  }

  double bound_ = std::numeric_limits<double>::quiet_NaN();
  std::array<std::uint64_t, 4 * 8> highest_{};
};

}  // namespace numeric

#endif  // NUMERIC_PLAIN_SCORE_H_
