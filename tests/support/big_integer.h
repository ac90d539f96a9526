// Exact nonnegative integers of any size, for tests that prove the number code's tables and
// check its results against exact arithmetic. Slow and simple on purpose.
#ifndef SUPPORT_BIG_INTEGER_H_
#define SUPPORT_BIG_INTEGER_H_

#include <compare>
#include <cstdint>
#include <vector>

namespace testing_support {

class BigInteger {
 public:
  BigInteger() = default;
  explicit BigInteger(std::uint64_t value);

  static BigInteger power_of_five(int exponent);

  BigInteger& operator*=(const BigInteger& other);
  BigInteger& operator*=(std::uint64_t factor);
  BigInteger& operator+=(const BigInteger& other);
  BigInteger& shift_left(int bits);

  friend std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b);
  friend bool operator==(const BigInteger& a, const BigInteger& b) {
    return (a <=> b) == std::strong_ordering::equal;
  }

 private:
  void trim();
  std::vector<std::uint32_t> limbs_;  // lowest first, no zero limb at the top
};

// How m × 2^e compares with c × 10^k: the exact comparison of a binary value with a decimal one.
std::strong_ordering compare_binary_with_decimal(BigInteger m, int e, BigInteger c, int k);

}  // namespace testing_support

#endif  // SUPPORT_BIG_INTEGER_H_
