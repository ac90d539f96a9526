// The shortest decimal text of a single that reads back as that single: read as a single, and
// read as a double that is then rounded to a single, as most readers of JSON numbers read it.
#ifndef NUMERIC_ROUND_TRIP_TEXT_H_
#define NUMERIC_ROUND_TRIP_TEXT_H_

#include <array>
#include <string_view>

namespace numeric {

// Room for the longest text, ‹-1.17549435e-38›.
using RoundTripTextBuffer = std::array<char, 16>;

// The text, written into `buffer`; the view points into it. Nothing is allocated.
//
// The digits are the fewest that lie within the single's rounding interval (its bounds
// included when its significand is even, as a reader rounds ties to even), the nearer of two
// candidates where there are two. They are laid out as a whole number or a decimal fraction
// ("1234.5", "0.001") or with an exponent ("1e+07", "1.5e-05"), whichever is shorter, the first
// on a tie; a whole number shows all its digits, exact ("123456792", not "123456790").
//
// Where that text read as a double lands on the bound between the single and its neighbour and
// rounds away from the single (+-7.038531e-26 alone), the value is rounded to eight significant
// digits (then nine, which no single needs), until it reads back both ways, and laid out as
// "%.8g" would: ‹7.0385307e-26›.
//
// Zeros are "0" and "-0"; infinities "inf" and "-inf"; NaNs "nan" and "-nan".
std::string_view format_round_trip_text(float value, RoundTripTextBuffer& buffer);

}  // namespace numeric

#endif  // NUMERIC_ROUND_TRIP_TEXT_H_
