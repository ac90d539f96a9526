// Whether long double is the x87 80-bit extended format, rounding to nearest with a 64-bit
// significand, so that tests can use the hardware as an independent oracle for the number code.
#ifndef SUPPORT_X87_EXTENDED_H_
#define SUPPORT_X87_EXTENDED_H_

#include <cmath>
#include <string>

#include "numeric/extended.h"

namespace testing_support {

// The value exactly in the x87 format, which holds every 64-bit significand.
inline long double to_x87(numeric::Extended value) {
  return std::ldexp(static_cast<long double>(value.significand), value.exponent);
}

// Empty when the x87 format is in use as described; otherwise why it is not.
std::string x87_extended_unavailable();

}  // namespace testing_support

#endif  // SUPPORT_X87_EXTENDED_H_
