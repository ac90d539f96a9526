// The text forms of numbers: a sign position (a blank, or "-" for a negative value) followed by
// the digits, as the bulletins show scores; and the line forms, the same followed by one blank,
// as the data files hold every number the programs write.
#ifndef NUMERIC_NUMBER_TEXT_H_
#define NUMERIC_NUMBER_TEXT_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace numeric {

// Room for the longest line form: 23 bytes of a double's text form, ‹-1.797693134862316D+308›,
// and the blank.
using NumberTextBuffer = std::array<char, 24>;

// The text form, written into `buffer`; the view points into it. Nothing is allocated.
// A single keeps 7 significant digits and a double 16; exponent notation (E for a single, D for
// a double) is used when there are more digits before the point than that, or when the last
// digit lies more places after the point. Infinities give the sign position and "INF", a NaN
// " NAN": no number the programs handle is either.
std::string_view format_text_form(std::int16_t value, NumberTextBuffer& buffer);
std::string_view format_text_form(float value, NumberTextBuffer& buffer);
std::string_view format_text_form(double value, NumberTextBuffer& buffer);

// The line form, written into `buffer`: the text form and one blank.
std::string_view format_line_form(std::int16_t value, NumberTextBuffer& buffer);
std::string_view format_line_form(float value, NumberTextBuffer& buffer);
std::string_view format_line_form(double value, NumberTextBuffer& buffer);

std::string text_form(std::int16_t value);
std::string text_form(float value);
std::string text_form(double value);

}  // namespace numeric

#endif  // NUMERIC_NUMBER_TEXT_H_
