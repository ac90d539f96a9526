// The number in a field text: what a number read makes of the bytes it collected. The decimal
// form is computed with the platform's extended arithmetic, product by product, and rounded to a
// double; the radix form (&H hexadecimal, &O or & octal) is a whole number. Malformed texts are
// no fault: they give 0 or the value of their longest leading part that fits the syntax.
#ifndef NUMERIC_NUMBER_PARSE_H_
#define NUMERIC_NUMBER_PARSE_H_

#include <cstddef>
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

// What parse_double_text gives, read by the general path alone: the decimal form or the radix
// form, byte by byte, without the plain forms' one pass. The reference that the plain forms are
// compared with.
ParsedDouble parse_double_text_byte_by_byte(std::string_view field_text);

}  // namespace numeric

#endif  // NUMERIC_NUMBER_PARSE_H_
