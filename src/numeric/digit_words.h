// Eight bytes of text read as one 64-bit word, and what such a word tells at once of the decimal
// digits it holds: which of its bytes are no digits, how many digits lead it and their value.
// The number parser reads runs of digits so, and so does the roster's look at a score's digits.
#ifndef NUMERIC_DIGIT_WORDS_H_
#define NUMERIC_DIGIT_WORDS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace numeric {

// `word` with its bytes in the other order: the first byte becomes the last.
inline std::uint64_t reversed_bytes(std::uint64_t word) { return __builtin_bswap64(word); }

// The eight bytes at `text` as a word whose lowest byte is the first, on every processor.
inline std::uint64_t text_word(const char* text) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  if constexpr (std::endian::native == std::endian::big) word = reversed_bytes(word);
  return word;
}

// The high bit of every byte of a text word that is no decimal digit, and maybe of bytes after
// the first of them, never of one before it. Less 30h, a digit is 0 to 9, and adding 76h keeps
// it below 80h; any other byte is 0Ah or more, or has borrowed and become D0h or more, and so
// reaches 80h. A borrow or a carry reaches only the bytes after the byte it comes from.
inline std::uint64_t non_digit_bytes(std::uint64_t word) {
  const std::uint64_t less_zeros = word - 0x3030303030303030;
  return (less_zeros | (less_zeros + 0x7676767676767676)) & 0x8080808080808080;
}

// How many digits lead a text word, from its first byte on: 0 to 8.
inline std::size_t leading_digits(std::uint64_t word) {
  const std::uint64_t other = non_digit_bytes(word);
  return other == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(other)) / 8;
}

// The value of the first `count` bytes of a text word (1 to 8), all of them digits.
inline std::uint32_t digits_value(std::uint64_t word, std::size_t count) {
  // The digits, 0 to 9 a byte, moved to the top bytes behind zeros; then each byte with the one
  // after it as a pair of digits in every other byte, and the four pairs summed in two products.
  word = (word & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - count));
  word = word * 10 + (word >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  return static_cast<std::uint32_t>(
      ((word & kPairs) * (100 + (std::uint64_t{1000000} << 32)) +
       ((word >> 16) & kPairs) * (1 + (std::uint64_t{10000} << 32))) >>
      32);
}

// The first `count` bytes of a text word (1 to 8) as a number whose most significant byte is the
// first: two runs of as many digits compare as their values do.
inline std::uint64_t digits_in_order(std::uint64_t word, std::size_t count) {
  return reversed_bytes(word) >> (64 - 8 * count);
}

}  // namespace numeric

#endif  // NUMERIC_DIGIT_WORDS_H_
