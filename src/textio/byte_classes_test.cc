#include "textio/byte_classes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace textio {
namespace {

// The marks of `count` bytes from `at` on, byte by byte.
std::uint64_t marks_one_by_one(const char* at, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (is_control_or_comma(at[i])) bits |= std::uint64_t{1} << i;
  }
  return bits;
}

template <std::size_t kBytes>
void expect_marks(const char* at, const std::string& shown) {
  const std::uint64_t expected = marks_one_by_one(at, kBytes);
  ASSERT_EQ(control_or_comma_bits_scalar<kBytes>(at), expected) << kBytes << " bytes of " << shown;
#if defined(__SSE2__)
  ASSERT_EQ(control_or_comma_bits_sse2<kBytes>(at), expected) << kBytes << " bytes of " << shown;
#endif
  ASSERT_EQ(control_or_comma_bits<kBytes>(at), expected) << kBytes << " bytes of " << shown;
}

// Random buffers of bytes about the class's edges (0Dh, 0Eh, the comma and its neighbours, 7Fh,
// 80h, 8Dh, ACh, FFh) and any others, marked every way this host builds, at every offset.
TEST(ByteClasses, EveryWayOfMarkingMarksWhatTheBytesAre) {
  const unsigned char edges[] = {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x0E, 0x1F, 0x20, 0x2B,
                                 0x2C, 0x2D, 0x30, 0x7F, 0x80, 0x8C, 0x8D, 0xAC, 0xFF};
  std::mt19937 random(0x5EED0024);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(200, ' ');
    for (char& byte : bytes) {
      byte = static_cast<char>(random() % 2 == 0 ? edges[random() % std::size(edges)]
                                                 : random() % 256);
    }
    std::string shown;
    for (const char byte : bytes) shown += std::to_string(static_cast<unsigned char>(byte)) + " ";
    for (std::size_t offset = 0; offset < 64; ++offset) {
      const char* const at = bytes.data() + offset;
      expect_marks<16>(at, shown);
      expect_marks<32>(at, shown);
      expect_marks<48>(at, shown);
      expect_marks<64>(at, shown);
      const char* const end = at + random() % 64;
      const char* first = at;
      while (first != end && !is_control_or_comma(*first)) ++first;
      ASSERT_EQ(find_control_or_comma(at, end), first) << offset << " in " << shown;
    }
  }
}

}  // namespace
}  // namespace textio
