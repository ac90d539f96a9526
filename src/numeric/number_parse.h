// The number in a field text: what a number read makes of the bytes it collected. The decimal
// form is computed with the platform's extended arithmetic, product by product, and rounded to a
// double; the radix form (&H hexadecimal, &O or & octal) is a whole number. Malformed texts are
// no fault: they give 0 or the value of their longest leading part that fits the syntax.
#ifndef NUMERIC_NUMBER_PARSE_H_
#define NUMERIC_NUMBER_PARSE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace numeric {

// Why a number read cannot deliver its value; the field reader turns these into the fatal
// errors 6 "Overflow" and 13 "Type mismatch".
enum class NumberFault { kNone, kOverflow, kTypeMismatch };

// With a fault the value is 0.
struct ParsedDouble {
  double value;
  NumberFault fault;
};

struct ParsedSingle {
  float value;
  NumberFault fault;
};

// The number at the start of `field_text` (after blanks, TAB and LF) as a double: kOverflow when
// its magnitude is at least 2^1024 - 2^970, kTypeMismatch when a type mark % or & after it does
// not fit (checked after the overflow).
ParsedDouble parse_double_text(std::string_view field_text);

// The double of parse_double_text rounded to the nearest single, ties to even, with gradual
// underflow: kOverflow also when that magnitude is at least 2^128 - 2^103 (checked after the
// type mark).
ParsedSingle parse_single_text(std::string_view field_text);

// The plain forms that nearly every number in the files takes, read in one pass: an optional
// sign, decimal digits (at most 19) with at most one point, and an optional exponent (E or D in
// either case, an optional sign, at most four digits). When `text` starts with one, returns how
// many bytes it takes and sets `parsed` to what the text forms above give for a field text of
// those bytes alone; returns 0 otherwise. The same holds for those bytes followed by any byte but
// a point, blank, TAB, LF, CR, exponent letter or type mark.
std::size_t parse_plain_double(std::string_view text, ParsedDouble& parsed);
std::size_t parse_plain_single(std::string_view text, ParsedSingle& parsed);

// The plain form of most scores, inline for the field reader: up to 15 decimal digits after an
// optional sign, and after them the end of the text or a byte that is no digit, point or exponent
// letter. The whole number below 10^15 is exact in a double; returns the bytes taken, or 0.
inline constexpr std::size_t kShortWholeDigits = 15;

// Whether `byte` after a run of digits carries the number on: a digit, a point, an exponent letter.
inline bool continues_whole(char byte) {
  return static_cast<unsigned>(byte - '0') <= 9 || byte == '.' || byte == 'E' || byte == 'e' ||
         byte == 'D' || byte == 'd';
}

inline std::size_t parse_short_whole(std::string_view text, double& value) {
  constexpr std::size_t kShortDigits = kShortWholeDigits;
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
  const std::size_t first = at;
  const std::size_t last = text.size() - first > kShortDigits ? first + kShortDigits : text.size();
  std::uint64_t whole = 0;
  for (; at < last; ++at) {
    const auto digit = static_cast<unsigned>(text[at] - '0');
    if (digit > 9) break;
    whole = whole * 10 + digit;
  }
  if (at == first || (at < text.size() && continues_whole(text[at]))) return 0;
  value = static_cast<double>(whole);
  if (negative && whole != 0) value = -value;  // -0 reads as +0
  return at;
}

}  // namespace numeric

#endif  // NUMERIC_NUMBER_PARSE_H_
