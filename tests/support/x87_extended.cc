#include "support/x87_extended.h"

#include <cfenv>
#include <limits>

namespace testing_support {

std::string x87_extended_unavailable() {
#if !defined(__x86_64__)
  return "long double is the x87 extended format only on x86-64";
#else
  if (std::numeric_limits<long double>::digits != 64) return "long double lacks 64 digits";
  if (std::fegetround() != FE_TONEAREST) return "rounding is not to nearest";
  // With the full 64-bit precision control (1 + 2^-63)^2 keeps its 2^-62, and a tie of the last
  // bit goes to even; a reduced precision control would lose both.
  volatile long double one = 1.0L;
  volatile long double x = 1.0L + 0x1p-63L;
  volatile long double half_unit = 0x1p-64L;
  volatile long double three_halves = 0x3p-64L;
  if (x * x != 1.0L + 0x1p-62L) return "x87 precision control is not 64 bits";
  if (one + half_unit != 1.0L || one + three_halves != 1.0L + 0x1p-62L) {
    return "ties do not go to even";
  }
  return {};
#endif
}

}  // namespace testing_support
