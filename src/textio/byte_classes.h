// The bytes that shape a field, and the one class of them that a field's scan looks for: the
// bytes below 0Eh (CR, LF, NUL and TAB among them) and the comma. That class is marked many
// bytes at a time: sixteen in one compare where the processor has SSE2, else eight in a 64-bit
// word, a scalar stand-in that every host builds and a scalar build (GT_SCALAR_BYTES) uses on
// x86-64 too. The scans may look past the bytes they are given, which must be readable.
#ifndef TEXTIO_BYTE_CLASSES_H_
#define TEXTIO_BYTE_CLASSES_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/digit_words.h"

namespace textio {

namespace field_bytes {
inline constexpr char kBlank = 0x20;
inline constexpr char kTab = 0x09;
inline constexpr char kLineFeed = 0x0A;
inline constexpr char kCarriageReturn = 0x0D;
inline constexpr char kComma = 0x2C;
inline constexpr char kQuotationMark = 0x22;
}  // namespace field_bytes

// The one switch between the two ways of marking bytes.
#if defined(__SSE2__) && !defined(GT_SCALAR_BYTES)
inline constexpr bool kSixteenBytesAtOnce = true;
#else
inline constexpr bool kSixteenBytesAtOnce = false;
#endif

// The class, byte by byte.
inline bool is_control_or_comma(char byte) {
  return static_cast<unsigned char>(byte) <= field_bytes::kCarriageReturn ||
         byte == field_bytes::kComma;
}

// The scalar stand-in: the high bit of each byte of a text word that is below 0Eh or a comma.
// Exact for every byte: no carry or borrow crosses from one byte into the next.
inline std::uint64_t control_or_comma_highs(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  // A byte's low seven bits plus 80h - 0Eh reach its high bit exactly when they are 0Eh or more;
  // a byte with its own high bit set is no control byte either.
  const std::uint64_t control =
      ~(((word & kLows) + kOnes * (0x80 - (field_bytes::kCarriageReturn + 1))) | word) & kHighs;
  const std::uint64_t commas = word ^ (kOnes * field_bytes::kComma);
  const std::uint64_t comma = ~(((commas & kLows) + kLows) | commas) & kHighs;
  return control | comma;
}

// The `kBytes` bytes from `at` on (8 to 64, a multiple of 8), one bit each, first byte lowest:
// set for a byte below 0Eh or a comma.
template <std::size_t kBytes>
std::uint64_t control_or_comma_bits_scalar(const char* at) {
  static_assert(kBytes % 8 == 0 && kBytes > 0 && kBytes <= 64);
  std::uint64_t bits = 0;
  for (std::size_t part = 0; part < kBytes / 8; ++part) {
    // The eight high bits gathered into the top byte by one product: each lands on its own bit.
    const std::uint64_t highs = control_or_comma_highs(numeric::text_word(at + 8 * part));
    bits |= (((highs >> 7) * 0x0102040810204080) >> 56) << (8 * part);
  }
  return bits;
}

#if defined(__SSE2__)
// The same from sixteen bytes at a time (kBytes 16 to 64, a multiple of 16).
inline unsigned control_or_comma_bits16_sse2(const char* at) {
  const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i control =
      _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(field_bytes::kCarriageReturn)), chunk);
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(control, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(field_bytes::kComma)))));
}

template <std::size_t kBytes>
std::uint64_t control_or_comma_bits_sse2(const char* at) {
  static_assert(kBytes % 16 == 0 && kBytes > 0 && kBytes <= 64);
  std::uint64_t bits = 0;
  for (std::size_t part = 0; part < kBytes / 16; ++part) {
    bits |= std::uint64_t{control_or_comma_bits16_sse2(at + 16 * part)} << (16 * part);
  }
  return bits;
}
#endif

// The marks of the `kBytes` bytes from `at` on (16 to 64, a multiple of 16), as the build marks
// them.
template <std::size_t kBytes>
std::uint64_t control_or_comma_bits(const char* at) {
#if defined(__SSE2__)
  if constexpr (kSixteenBytesAtOnce) return control_or_comma_bits_sse2<kBytes>(at);
#endif
  return control_or_comma_bits_scalar<kBytes>(at);
}

// The first byte in [at, end) that is below 0Eh or a comma, or `end`. It may look at up to 15
// bytes past `end`.
inline const char* find_control_or_comma(const char* at, const char* end) {
  if constexpr (kSixteenBytesAtOnce) {
    for (; at < end; at += 16) {
      const std::uint64_t marked = control_or_comma_bits<16>(at);
      if (marked != 0) return std::min(at + std::countr_zero(marked), end);
    }
    return end;
  }
  for (; at < end; at += 8) {
    const std::uint64_t marked = control_or_comma_highs(numeric::text_word(at));
    if (marked != 0) return std::min(at + std::countr_zero(marked) / 8, end);
  }
  return end;
}

}  // namespace textio

#endif  // TEXTIO_BYTE_CLASSES_H_
