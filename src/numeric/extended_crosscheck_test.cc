// Products of the integer extended arithmetic against the x87 hardware's own products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "numeric/extended.h"
#include "support/x87_extended.h"

namespace numeric {
namespace {

using testing_support::to_x87;

// frexp gives a fraction from 0.5 up to but not including 1, so 2^64 times it is an integer with
// its top bit set, and the exponent drops by 64 to make up for it. For example, 1 is 0.5 × 2^1 and
// becomes 2^63 with exponent -63.
Extended from_long_double(long double value) {
  int exponent = 0;
  const long double fraction = std::frexp(value, &exponent);
  return {static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

// Significands of several shapes: random bits, few bits (whose products often end in a tie),
// and runs of ones (whose products carry).
std::uint64_t random_significand(std::mt19937_64& random) {
  const std::uint64_t bits = random();
  switch (random() % 4) {
    case 0: {
      const auto width = static_cast<int>(random() % 40) + 1;
      // Keeps the top `width` bits and sets the lowest of them and the top one; with width 3,
      // leading bits 010 become 111 and zeros follow.
      return (bits >> (64 - width) | 1) << (64 - width) | (std::uint64_t{1} << 63);
    }
    case 1:
      return ~std::uint64_t{0} << (random() % 40);
    default:
      return bits | (std::uint64_t{1} << 63);
  }
}

TEST(ExtendedCrossCheck, ProductsMatchTheX87) {
  const std::string unavailable = testing_support::x87_extended_unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  constexpr std::uint64_t kSeed = 0x5EED0001;
  std::mt19937_64 random(kSeed);
  int failures = 0;
  for (int i = 0; i < 1'000'000 && failures < 10; ++i) {
    // The exponents run from -8000 to 7999, so a product stays within the x87's normal range and
    // rounds to a full 64 bits there as well.
    const Extended a{random_significand(random),
                     static_cast<std::int32_t>(random() % 16000) - 8000};
    const Extended b{random_significand(random),
                     static_cast<std::int32_t>(random() % 16000) - 8000};
    const Extended ours = multiply(a, b);
    const Extended x87 = from_long_double(to_x87(a) * to_x87(b));
    // Both sides have the top bit set, so equal values have equal fields.
    if (ours != x87) {
      ++failures;
      ADD_FAILURE() << "seed " << kSeed << " case " << i << ": " << std::hex << a.significand
                    << std::dec << "p" << a.exponent << " × " << std::hex << b.significand
                    << std::dec << "p" << b.exponent << " gives " << std::hex << ours.significand
                    << std::dec << "p" << ours.exponent << ", the x87 " << std::hex
                    << x87.significand << std::dec << "p" << x87.exponent;
    }
  }
}

}  // namespace
}  // namespace numeric
