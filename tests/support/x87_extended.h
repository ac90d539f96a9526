// Whether long double is the x87 80-bit extended format, rounding to nearest with a 64-bit
// significand, so that tests can use the hardware as an independent oracle for the number code.
#ifndef SUPPORT_X87_EXTENDED_H_
#define SUPPORT_X87_EXTENDED_H_

#include <string>

namespace testing_support {

// Empty when the x87 format is in use as described; otherwise why it is not.
std::string x87_extended_unavailable();

}  // namespace testing_support

#endif  // SUPPORT_X87_EXTENDED_H_
