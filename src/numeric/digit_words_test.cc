#include "numeric/digit_words.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace numeric {
namespace {

// Random words of digits and of the bytes about them (2Fh, 3Ah, and the bytes that a carry or a
// borrow could turn into digits: 00h, 2Ah, 39h plus 6, FAh to FFh), read as the tricks read them
// and byte by byte.
TEST(DigitWords, TellTheDigitsAsTheBytesOneByOneDo) {
  const unsigned char edges[] = {0x00, 0x20, 0x2A, 0x2E, 0x2F, 0x3A, 0x3F,
                                 0x40, 0xB0, 0xF0, 0xFA, 0xFF, 0x0D, 0x2D};
  std::mt19937 random(0x5EED0025);
  for (int i = 0; i < 100000; ++i) {
    char bytes[8];
    for (char& byte : bytes) {
      const auto pick = random() % 4;
      byte = static_cast<char>(pick <= 1   ? '0' + random() % 10
                               : pick == 2 ? edges[random() % std::size(edges)]
                                           : random() % 256);
    }
    const std::string shown(bytes, 8);
    const std::uint64_t word = text_word(bytes);
    std::size_t digits = 0;
    while (digits < 8 && bytes[digits] >= '0' && bytes[digits] <= '9') ++digits;
    ASSERT_EQ(leading_digits(word), digits) << shown;
    const std::uint64_t other = non_digit_bytes(word);
    for (std::size_t b = 0; b <= digits && b < 8; ++b) {
      const bool marked = (other >> (8 * b) & 0xFF) != 0;
      ASSERT_EQ(marked, b == digits) << shown << ", byte " << b;
    }
    if (digits == 0) continue;
    std::uint32_t value = 0;
    std::uint64_t in_order = 0;
    for (std::size_t b = 0; b < digits; ++b) {
      value = value * 10 + static_cast<std::uint32_t>(bytes[b] - '0');
      in_order = in_order << 8 | static_cast<unsigned char>(bytes[b]);
    }
    ASSERT_EQ(digits_value(word, digits), value) << shown;
    ASSERT_EQ(digits_in_order(word, digits), in_order) << shown;
  }
}

}  // namespace
}  // namespace numeric
