// The text field reader: takes the next field from an input channel as a string, a single or a
// double. Fields end at commas and line ends; a string field may stand in quotation marks.
#ifndef TEXTIO_FIELD_READER_H_
#define TEXTIO_FIELD_READER_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/number_parse.h"

#include "textio/channels.h"

namespace frame {
class Frame;
}

namespace textio {

std::string read_string_field(Channels& channels, int number);
float read_single_field(Channels& channels, int number);
double read_double_field(Channels& channels, int number);

// The bytes that shape a field, and the scan for the end of a string field.
namespace field_bytes {
inline constexpr char kBlank = 0x20;
inline constexpr char kTab = 0x09;
inline constexpr char kLineFeed = 0x0A;
inline constexpr char kCarriageReturn = 0x0D;
inline constexpr char kComma = 0x2C;
inline constexpr char kQuotationMark = 0x22;

// The first byte of `bytes` from `from` on that is below 0Eh or a comma, or the end: sixteen bytes
// at a time where the processor compares them at once, else eight at a time as a 64-bit word.
inline std::size_t find_control_or_comma(std::string_view bytes, std::size_t from) {
#if defined(__SSE2__)
  const __m128i last_control = _mm_set1_epi8(kCarriageReturn);
  const __m128i comma = _mm_set1_epi8(kComma);
  for (; bytes.size() - from >= 16; from += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + from));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, last_control), chunk);
    const auto marked = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi8(chunk, comma))));
    if (marked != 0) return from + static_cast<std::size_t>(std::countr_zero(marked));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    // The high bit of each byte below `limit` (at most 80h): a borrow may mark bytes above the
    // first marked one, never one below it.
    const auto below = [](std::uint64_t word, std::uint64_t limit) {
      return (word - kOnes * limit) & ~word & kHighs;
    };
    for (; bytes.size() - from >= 8; from += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + from, 8);
      const std::uint64_t marked =
          below(word, kCarriageReturn + 1) | below(word ^ (kOnes * kComma), 1);
      if (marked != 0) return from + static_cast<std::size_t>(std::countr_zero(marked) / 8);
    }
  }
  while (from < bytes.size() && static_cast<unsigned char>(bytes[from]) > kCarriageReturn &&
         bytes[from] != kComma) {
    ++from;
  }
  return from;
}

// The first CR, comma, LF or NUL in `bytes` from `from` on, or the end.
inline std::size_t find_string_end(std::string_view bytes, std::size_t from) {
  while (true) {
    from = find_control_or_comma(bytes, from);
    if (from == bytes.size()) return from;
    const char byte = bytes[from];
    if (byte == kCarriageReturn || byte == kComma || byte == kLineFeed || byte == '\0') return from;
    ++from;  // another control byte, such as a TAB, belongs to the field
  }
}
}  // namespace field_bytes

// Reads many fields from one input channel with no string for each: a field that lies whole in
// the channel's buffer is taken where it stands, numbers parsed in place; any other field is
// collected byte by byte into one text kept for the next. The same fields and failures as the
// functions above. The common forms are read inline, the others out of line.
class FieldReader {
 public:
  // 52 "Bad file name or number" when channel `number` is not open, 62 "Input past end of file"
  // when it is open for output. Valid while the channel stays open.
  FieldReader(Channels& channels, int number);

  // The string value; it stays valid until the next read on the channel.
  std::string_view read_string() {
    using namespace field_bytes;
    // The common field: unquoted, without TAB, LF or NUL, ended by a comma or by a CR whose next
    // byte is at hand (a CR takes the LF after it too: the value stays in the buffer only while
    // nothing refills it). Its value is its text without the blanks around it.
    const std::string_view bytes = input_.available();
    std::size_t start = 0;
    while (start < bytes.size() && bytes[start] == kBlank) ++start;
    if (start < bytes.size() && bytes[start] != kQuotationMark && bytes[start] != kTab) {
      const std::size_t end = find_string_end(bytes, start);
      std::size_t taken = 0;
      if (end < bytes.size()) {
        if (bytes[end] == kComma) {
          taken = end + 1;
        } else if (bytes[end] == kCarriageReturn && end + 1 < bytes.size()) {
          taken = bytes[end + 1] == kLineFeed ? end + 2 : end + 1;
        }
      }
      if (taken != 0) {
        std::size_t last = end;
        while (last > start && bytes[last - 1] == kBlank) --last;
        input_.skip(taken);
        return bytes.substr(start, last - start);
      }
    }
    return read_collected_string();
  }

  float read_single() {
    double whole = 0;
    if (take_short_whole(whole)) return static_cast<float>(whole);
    return read_single_out_of_line();
  }
  double read_double() {
    double whole = 0;
    if (take_short_whole(whole)) return whole;
    return read_double_out_of_line();
  }

  // Takes the next number field without parsing it when its text alone shows that its value,
  // read as a single or as a double, is at most `bound`, and returns true; otherwise takes
  // nothing and returns false. Such a text is plain: a sign, up to seven digits, a point and up
  // to nine digits, ended in the buffer by a comma, CR or blank. No such text fails a number read.
  bool skip_number_at_most(double bound) {
    using namespace field_bytes;
    constexpr std::size_t kMostDigits = 7;
    constexpr std::size_t kMostDecimals = 9;
    const std::string_view bytes = input_.available();
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == kBlank) ++at;
    if (at == bytes.size()) return false;
    const bool negative = bytes[at] == '-';
    if (negative || bytes[at] == '+') ++at;
    const std::size_t first = at;
    std::uint32_t whole = 0;
    if (bytes.size() - first >= 8) {
      const std::size_t digits = whole_digits(bytes.data() + first, whole);
      if (digits > kMostDigits) return false;
      at += digits;
    } else {
      const std::size_t last = std::min(bytes.size(), first + kMostDigits);
      for (; at < last && is_digit(bytes[at]); ++at) {
        whole = whole * 10 + static_cast<std::uint32_t>(bytes[at] - '0');
      }
      if (at < bytes.size() && is_digit(bytes[at])) return false;
    }
    if (at == first) return false;
    bool fraction = false;
    if (at < bytes.size() && bytes[at] == '.') {
      fraction = true;
      ++at;
      const std::size_t last_decimal = std::min(bytes.size(), at + kMostDecimals);
      while (at < last_decimal && is_digit(bytes[at])) ++at;
    }
    if (at == bytes.size()) return false;
    const char end_byte = bytes[at];
    if (end_byte != kComma && end_byte != kCarriageReturn && end_byte != kBlank) return false;
    // An upper bound of the value read. A whole number below 10^7 reads exactly, and the rounding
    // to a single keeps it at most any single above it. With decimals the value lies below the
    // next whole number (above, when negative, the whole number it starts with), and the extended
    // products that read it stray from it by far less than one: a margin of one more is ample.
    const double magnitude = whole;
    const double most =
        negative ? (fraction ? 1 - magnitude : -magnitude) : (fraction ? magnitude + 2 : magnitude);
    if (!(most <= bound)) return false;
    input_.skip(at + 1);
    finish_number_field(end_byte);
    return true;
  }

  InputChannel& input() { return input_; }

 private:
  static bool is_digit(char byte) { return static_cast<unsigned char>(byte - '0') <= 9; }

  // How many of the eight bytes at `text` are digits before the first other byte (8 when all
  // are); below 8, `whole` is set to their value. One 64-bit word, first byte lowest.
  static std::size_t whole_digits(const char* text, std::uint32_t& whole) {
    constexpr std::uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t kDigitNibbles = 0x3030303030303030;
    std::uint64_t word;
    std::memcpy(&word, text, 8);
    if constexpr (std::endian::native != std::endian::little) word = byteswap(word);
    // A byte is a digit when its high nibble is 3 both as it is and with 6 added; a carry out of
    // a byte of FAh or more reaches only bytes after it, which do not count.
    const std::uint64_t other = ((word & kHighNibbles) ^ kDigitNibbles) |
                                (((word + 0x0606060606060606) & kHighNibbles) ^ kDigitNibbles);
    if (other == 0) return 8;
    const auto digits = static_cast<std::size_t>(std::countr_zero(other) / 8);
    if (digits == 0) return 0;
    // The digits moved to the top bytes, zeros before them, then summed pairwise in three steps.
    std::uint64_t value = (word & 0x0F0F0F0F0F0F0F0F) << (64 - 8 * digits);
    value = (value * (1 + (10 << 8))) >> 8;
    value = ((value & 0x00FF00FF00FF00FF) * (1 + (100 << 16))) >> 16;
    value = ((value & 0x0000FFFF0000FFFF) * (1 + (std::uint64_t{10000} << 32))) >> 32;
    whole = static_cast<std::uint32_t>(value);
    return digits;
  }
  static std::uint64_t byteswap(std::uint64_t word) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = (swapped << 8) | ((word >> (8 * i)) & 0xFF);
    return swapped;
  }

  // The game's form of a score, a short whole number followed by a comma, a CR, or a blank and
  // CR LF, taken from the buffer.
  bool take_short_whole(double& whole) {
    using namespace field_bytes;
    const std::string_view bytes = input_.available();
    std::size_t start = 0;
    while (start < bytes.size() && bytes[start] == kBlank) ++start;
    const std::size_t end = start + numeric::parse_short_whole(bytes.substr(start), whole);
    if (end == start || end >= bytes.size()) return false;
    const char end_byte = bytes[end];
    if (end_byte != kComma && end_byte != kCarriageReturn && end_byte != kBlank) return false;
    input_.skip(end + 1);
    finish_number_field(end_byte);
    return true;
  }

  // After the comma, CR or blank that ended a number field. The game's form, a blank and CR LF,
  // is taken from the buffer at once when it is there whole.
  void finish_number_field(char end_byte) {
    using namespace field_bytes;
    if (end_byte == kComma) return;
    const std::string_view bytes = input_.available();
    if (end_byte == kBlank && bytes.size() >= 2 && bytes[0] == kCarriageReturn &&
        bytes[1] == kLineFeed) {
      input_.skip(2);
    } else {
      finish_number_field_out_of_line(end_byte);
    }
  }

  std::string_view read_collected_string();
  float read_single_out_of_line();
  double read_double_out_of_line();
  void finish_number_field_out_of_line(char end_byte);
  std::string_view collect(bool number_read);
  template <typename Parsed, typename ParsePlain, typename Parse>
  auto read_number(ParsePlain parse_plain, Parse parse);

  frame::Frame& frame_;
  InputChannel input_;
  std::string text_;
};

}  // namespace textio

#endif  // TEXTIO_FIELD_READER_H_
