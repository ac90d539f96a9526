// The text field reader: takes the next field from an input channel as a string, a single or a
// double. Fields end at commas and line ends; a string field may stand in quotation marks.
#ifndef TEXTIO_FIELD_READER_H_
#define TEXTIO_FIELD_READER_H_

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "numeric/plain_score.h"
#include "textio/byte_classes.h"
#include "textio/plain_field_reader.h"

#include "textio/channels.h"

namespace frame {
class Frame;
}

namespace textio {

std::string read_string_field(Channels& channels, int number);
float read_single_field(Channels& channels, int number);
double read_double_field(Channels& channels, int number);

// The scan for the end of a string field.
namespace field_bytes {
// The first CR, comma, LF or NUL in [at, end), or `end`. It may look at up to 15 bytes past
// `end`, which must be readable (a channel's buffer keeps room for them).
inline const char* find_string_end(const char* at, const char* end) {
  while (true) {
    at = find_control_or_comma(at, end);
    if (at == end) return at;
    const char byte = *at;
    if (byte == kCarriageReturn || byte == kComma || byte == kLineFeed || byte == '\0') return at;
    ++at;  // another control byte, such as a TAB, belongs to the field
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
    // nothing refills it). Its value is its text without the blanks around it. A field that runs
    // on past the bytes at hand is looked at again with the next block behind them.
    while (true) {
      const std::string_view bytes = input_.available();
      const char* const first = bytes.data();
      const char* const end = first + bytes.size();
      const char* start = first;
      while (start != end && *start == kBlank) ++start;
      if (start != end) {
        if (*start == kQuotationMark || *start == kTab) break;
        const char* const stop = find_string_end(start, end);
        if (stop != end) {
          const char* after = nullptr;
          if (*stop == kComma) {
            after = stop + 1;
          } else if (*stop == kCarriageReturn) {
            if (stop + 1 != end) after = stop[1] == kLineFeed ? stop + 2 : stop + 1;
          } else {
            break;  // a LF or NUL inside
          }
          if (after != nullptr) {
            const char* last = stop;
            while (last != start && last[-1] == kBlank) --last;
            input_.skip(static_cast<std::size_t>(after - first));
            return {start, static_cast<std::size_t>(last - start)};
          }
        }
      }
      if (!input_.extend()) break;
    }
    return read_collected_string();
  }

  float read_single();
  double read_double();

  // Takes the next number field without parsing it when its text alone shows that its value,
  // read as a single or as a double, is at most `bound`, and returns true; otherwise takes
  // nothing and returns false. Such a text is plain: a sign, up to seven digits, a point and up
  // to nine digits, ended in the buffer by a comma, CR or blank. No such text fails a number read.
  bool skip_number_at_most(double bound) {
    using namespace field_bytes;
    const std::string_view bytes = input_.available();
    const char* const first = bytes.data();
    const char* const end = first + bytes.size();
    const char* at = first;
    while (at != end && *at == kBlank) ++at;
    numeric::PlainScore score;
    const char* const stop = numeric::read_plain_score(at, end, score);
    if (stop == nullptr) return false;
    if (*stop != kComma && *stop != kCarriageReturn && *stop != kBlank) return false;
    if (!(numeric::plain_score_ceiling(score) <= bound)) return false;
    take_number_end(first, stop, end);
    return true;
  }

  // Passes over a run of up to `most` roster entries in the game's form, each as
  // read_two_strings_passing_number_at_most() passes it over; stops before the first entry that
  // it does not pass. How many it passed. Where an entry runs past the bytes at hand, the next
  // block is taken, as the reads one by one take it.
  std::uint64_t pass_entries_at_most(double bound, std::uint64_t most);

  // A roster entry's group of reads: two strings as two read_string() calls give them, then the
  // number field after them passed over when its text shows it at most `bound`, as by
  // skip_number_at_most(). True when it was passed over. False when the number is still to be
  // read: then the first string is held (see InputChannel::hold), so that it stays valid while
  // the channel holds it. The second is not kept. The game writes each field on a line of its
  // own: when the three lines stand whole among the next 64 bytes at hand, all three ends are
  // found from one look at them, so that no field waits for the search of the one before.
  [[gnu::always_inline]] bool read_two_strings_passing_number_at_most(double bound) {
    const GroupRead read = read_group(bound);
    if (read != GroupRead::kNone) return read == GroupRead::kPassed;
    return read_entry_out_of_line(bound);
  }

  InputChannel& input() { return input_; }

 private:
  // The bytes that may end a line among the next 64 at hand, one bit each, first byte lowest: a
  // byte below 0Eh or a comma, and every place past the bytes at hand.
  static std::uint64_t line_end_bits(std::string_view bytes) { return line_end_bits_in<64>(bytes); }
  // line_end_bits() from a look at 48 bytes only, with every place past them marked too: as
  // good where the entry ends within them, which most do.
  static std::uint64_t line_end_bits_near(std::string_view bytes) {
    return line_end_bits_in<48>(bytes);
  }
  // The marks of the first `kBytes` bytes at hand; every place past them is marked.
  template <std::size_t kBytes>
  static std::uint64_t line_end_bits_in(std::string_view bytes) {
    constexpr std::uint64_t kLooked =
        kBytes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kBytes) - 1;
    const std::uint64_t at_hand =
        bytes.size() >= kBytes ? kLooked : (std::uint64_t{1} << bytes.size()) - 1;
    return control_or_comma_bits<kBytes>(bytes.data()) | ~at_hand;
  }
  static std::uint64_t drop_lowest(std::uint64_t bits) { return bits & (bits - 1); }
  // Whether a CR LF stands at `at`.
  static bool ends_line(const char* at) {
    return at[0] == field_bytes::kCarriageReturn && at[1] == field_bytes::kLineFeed;
  }

  // Where the first three lines of an entry end, from `ends`, their line_end_bits(), when each
  // line ends in a CR LF: two marked bytes, so that the next line's end is the mark after them.
  // An end found at 64 is none: the bits stop there.
  struct LineEnds {
    unsigned first;
    unsigned second;
    unsigned third;
  };
  static LineEnds line_ends(std::uint64_t ends) {
    const auto first = static_cast<unsigned>(std::countr_zero(ends));
    ends = drop_lowest(drop_lowest(ends));
    const auto second = static_cast<unsigned>(std::countr_zero(ends));
    ends = drop_lowest(drop_lowest(ends));
    return {first, second, static_cast<unsigned>(std::countr_zero(ends))};
  }

  // The number line of the entry in the game's form at `at` (name, note and number each on a line
  // of its own, ended by CR LF, the name and the note plainly led), from its first byte to its
  // CR, with `size` bytes at hand from `at` and `ends` their line_end_bits(): false when the
  // entry is not in that form within the next 64 bytes and the bytes at hand.
  [[gnu::always_inline]] static bool entry_number_line(const char* at, std::size_t size,
                                                       std::uint64_t ends, const char*& number,
                                                       const char*& line_end) {
    const LineEnds line = line_ends(ends);
    if (line.third >= 64 || line.third + 1 >= size || !ends_line(at + line.first) ||
        !ends_line(at + line.second) || !ends_line(at + line.third) || !plain_start(at[0]) ||
        !plain_start(at[line.first + 2])) {
      return false;
    }
    number = at + line.second + 2;
    line_end = at + line.third;
    return true;
  }

  // Where the entry in the game's form at `at` ends, past its last CR LF, when its number is at
  // most `bound`, with `size` bytes at hand from `at` and `ends` their line_end_bits(): null when
  // it is not passed over so.
  [[gnu::always_inline]] static const char* passed_entry_end(const char* at, std::size_t size,
                                                             std::uint64_t ends, double bound) {
    using namespace field_bytes;
    const char* number = nullptr;
    const char* line_end = nullptr;
    if (!entry_number_line(at, size, ends, number, line_end)) return nullptr;
    // The number field takes its whole line: blanks around a plain number. The CR that ends the
    // line stops the scans for blanks.
    while (*number == kBlank) ++number;
    numeric::PlainScore score;
    const char* stop = numeric::read_plain_score(number, line_end + 1, score);
    if (stop == nullptr) return nullptr;
    while (*stop == kBlank) ++stop;
    if (stop != line_end || !(numeric::plain_score_ceiling(score) <= bound)) return nullptr;
    return line_end + 2;
  }

  // passed_entry_end() for a run, with the bound's digits.
  [[gnu::always_inline]] static const char* passed_run_entry_end(
      const char* at, std::size_t size, std::uint64_t ends, const numeric::CeilingDigits& bounds) {
    using namespace field_bytes;
    const char* number = nullptr;
    const char* line_end = nullptr;
    if (!entry_number_line(at, size, ends, number, line_end)) return nullptr;
    while (*number == kBlank) ++number;
    numeric::PlainScore score;
    const char* stop = numeric::read_plain_score(number, line_end + 1, score);
    if (stop == nullptr) return nullptr;
    while (*stop == kBlank) ++stop;
    if (stop != line_end || !bounds.admits(score)) return nullptr;
    return line_end + 2;
  }

  enum class GroupRead { kPassed, kHeld, kNone };
  // The group of reads of an entry whose three lines stand whole among the next 64 bytes at hand,
  // or whose first two do: passed over, or the number left to read with the first string held.
  // kNone when the entry is not in that form, or runs past the bytes at hand; then nothing is
  // taken.
  [[gnu::always_inline]] GroupRead read_group(double bound) {
    using namespace field_bytes;
    const std::string_view bytes = input_.available();
    if (bytes.empty()) return GroupRead::kNone;
    const char* const at = bytes.data();
    const std::uint64_t marks = line_end_bits(bytes);
    const LineEnds line = line_ends(marks);
    if (line.second < 64 && line.second + 1 < bytes.size() && ends_line(at + line.first) &&
        ends_line(at + line.second) && plain_start(at[0]) && plain_start(at[line.first + 2])) {
      if (line.third < 64 && line.third + 1 < bytes.size()) {
        if (const char* const next = passed_entry_end(at, bytes.size(), marks, bound)) {
          input_.skip(static_cast<std::size_t>(next - at));
          return GroupRead::kPassed;
        }
        input_.hold_at_hand(trimmed(at, line.first));
        input_.skip(line.second + 2);
        return skip_number_at_most(bound) ? GroupRead::kPassed : GroupRead::kHeld;
      }
    }
    return GroupRead::kNone;
  }

  // Whether a field that starts with `byte` is taken as it stands: not led by a blank (skipped),
  // a quotation mark or a TAB, nor empty.
  static bool plain_start(char byte) {
    using namespace field_bytes;
    return static_cast<unsigned char>(byte) > kCarriageReturn && byte != kBlank &&
           byte != kQuotationMark && byte != kComma;
  }
  // The `size` bytes at `text` without the blanks that trail them.
  static std::string_view trimmed(const char* text, std::size_t size) {
    while (size != 0 && text[size - 1] == field_bytes::kBlank) --size;
    return {text, size};
  }

  // Takes the bytes at hand from `first` to the comma, CR or blank at `stop` that ended a number
  // field, and what follows it up to the next field. The game's form, a blank and CR LF, and a CR
  // LF are taken at once when they are at hand whole.
  void take_number_end(const char* first, const char* stop, const char* end) {
    using namespace field_bytes;
    const char end_byte = *stop;
    const char* after = stop + 1;
    if (end_byte == kBlank && end - after >= 2 && after[0] == kCarriageReturn &&
        after[1] == kLineFeed) {
      input_.skip(static_cast<std::size_t>(after + 2 - first));
    } else if (end_byte == kCarriageReturn && after != end) {
      input_.skip(static_cast<std::size_t>((*after == kLineFeed ? after + 1 : after) - first));
    } else {
      input_.skip(static_cast<std::size_t>(after - first));
      finish_number_field(input_, end_byte);
    }
  }

  // Two string fields, the first held.
  void read_two_strings();
  // The entry's reads when read_group() does not take it. When the bytes at hand end inside an
  // entry in the game's form, the reads one by one would ask for the next block before they
  // leave it: it is asked for at once, and the group read tried again.
  bool read_entry_out_of_line(double bound);
  // Whether `bytes` are the start of an entry in the game's form (name, note and score lines, the
  // fields plainly led, the score line without a blank inside its text) that runs on past them,
  // so that reading its fields one by one asks for the next block. `ends` are their
  // line_end_bits().
  static bool entry_runs_past(std::string_view bytes, std::uint64_t ends);
  std::string_view read_collected_string();
  template <typename Parsed>
  bool take_plain_number(std::size_t (*parse_plain)(std::string_view, Parsed&), Parsed& parsed);

  frame::Frame& frame_;
  InputChannel input_;
  PlainFieldReader plain_;
  numeric::CeilingDigits digit_bounds_;
};

}  // namespace textio

#endif  // TEXTIO_FIELD_READER_H_
