/*
 * Arithmetic on a vector of 32-bit limbs, with zero held as the empty vector. Operations that
 * change the limbs make room at the top and then trim it. Ordering depends on that trimmed form,
 * since it looks at the number of limbs first. The comparison of a binary with a decimal value
 * scales both sides to integers by multiplying and shifting, then orders them.
 */
#include "support/big_integer.h"

#include <algorithm>
#include <map>

namespace testing_support {

BigInteger::BigInteger(std::uint64_t value) {
  limbs_ = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
  trim();
}

// Powers are kept between calls in a map. The caller gets a copy, so multiplying the result leaves
// the kept one as it was.
BigInteger BigInteger::power_of_five(int exponent) {
  static std::map<int, BigInteger> cache;
  auto found = cache.find(exponent);
  if (found != cache.end()) return found->second;
  BigInteger result(1);
  for (int i = 0; i < exponent; ++i) result *= 5;
  cache.emplace(exponent, result);
  return result;
}

// The product builds up in a separate vector, so `other` may be this same object.
BigInteger& BigInteger::operator*=(const BigInteger& other) {
  std::vector<std::uint64_t> sums(limbs_.size() + other.limbs_.size() + 1, 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
      // Cannot overflow: (2^32-1)^2 + 2*(2^32-1) is exactly 2^64-1.
      const std::uint64_t t = sums[i + j] + std::uint64_t{limbs_[i]} * other.limbs_[j] + carry;
      sums[i + j] = t & 0xFFFFFFFF;
      carry = t >> 32;
    }
    sums[i + other.limbs_.size()] += carry;
  }
  limbs_.assign(sums.size(), 0);
  for (std::size_t i = 0; i < sums.size(); ++i) limbs_[i] = static_cast<std::uint32_t>(sums[i]);
  trim();
  return *this;
}

BigInteger& BigInteger::operator*=(std::uint64_t factor) { return *this *= BigInteger(factor); }

BigInteger& BigInteger::operator+=(const BigInteger& other) {
  limbs_.resize(std::max(limbs_.size(), other.limbs_.size()) + 1, 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t t = limbs_[i] + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
    limbs_[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  trim();
  return *this;
}

// `bits` must not be negative. A shift by 37 moves one whole limb and 5 bits.
BigInteger& BigInteger::shift_left(int bits) {
  if (limbs_.empty() || bits == 0) return *this;
  const auto whole = static_cast<std::size_t>(bits / 32);
  const int part = bits % 32;
  std::vector<std::uint32_t> shifted(limbs_.size() + whole + 1, 0);
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t t = std::uint64_t{limbs_[i]} << part;
    shifted[i + whole] |= static_cast<std::uint32_t>(t);
    shifted[i + whole + 1] |= static_cast<std::uint32_t>(t >> 32);
  }
  limbs_ = std::move(shifted);
  trim();
  return *this;
}

void BigInteger::trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
  if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() <=> b.limbs_.size();
  for (std::size_t i = a.limbs_.size(); i-- > 0;) {
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] <=> b.limbs_[i];
  }
  return std::strong_ordering::equal;
}

std::strong_ordering compare_binary_with_decimal(BigInteger m, int e, BigInteger c, int k) {
  // m × 2^e against c × 5^k × 2^k: both sides integers once the powers of five and two are
  // moved to whichever side keeps them whole.
  BigInteger left = std::move(m);
  BigInteger right = std::move(c);
  if (k < 0) {
    left *= BigInteger::power_of_five(-k);
  } else {
    right *= BigInteger::power_of_five(k);
  }
  // Example: 1 × 2^-1 against 50 × 10^-2 gives 25 on the left, shifted by -1+2 = 1 to 50, equal to
  // the right.
  const int shift = e - k;
  if (shift >= 0) {
    left.shift_left(shift);
  } else {
    right.shift_left(-shift);
  }
  return left <=> right;
}

}  // namespace testing_support
