// A roster's entries in the game's own form, read where they stand among the bytes at hand of
// the input channel: name, note and score each on a line of its own, ended by CR LF, the name and
// the note plainly led (see textio::starts_plain_field). One look at the next 64 bytes marks
// every place where one of the entry's lines can end, and the three line ends come from those
// marks, so that no field waits for the search of the one before. A score whose plain text shows
// it at most a bound (numeric/plain_score.h) cannot enter the kept ones and is passed over
// unparsed; once one is, the entries after it are passed over in runs that keep their place in
// registers and compare each score's digits as they stand with those of the bound.
//
// Each entry reads as the field reader's reads one by one read it (read_string twice, then
// skip_number_at_most), and where an entry runs past the bytes at hand the next block is taken,
// as those reads would take it before they leave the entry; an entry in any other form is read by
// them.
#ifndef SCORES_ENTRY_SCAN_H_
#define SCORES_ENTRY_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "numeric/plain_score.h"
#include "textio/byte_classes.h"
#include "textio/channels.h"
#include "textio/field_reader.h"

namespace scores {

class EntryScan {
 public:
  // Reads through `fields`, which must outlive the scan.
  explicit EntryScan(textio::FieldReader& fields) : fields_(fields), input_(fields.input()) {}

  // An entry's name and note, then its score passed over when its text shows it at most `bound`:
  // true. False when the score is still to be read: then the name is held (InputChannel::hold)
  // until the next hold, so that it stays valid while the channel holds it; the note is not kept.
  bool read_entry_passing_score_at_most(double bound) {
    const GroupRead read = read_group(bound);
    if (read != GroupRead::kNone) return read == GroupRead::kPassed;
    return read_entry_out_of_line(bound);
  }

  // Passes over up to `limit` entries, each as read_entry_passing_score_at_most() passes one
  // over, and stops before the first that it does not pass: how many it passed.
  std::uint64_t pass_entries_at_most(double bound, std::uint64_t limit);

 private:
  // The places where a line of the entry at the start of `bytes` can end, among its next 64
  // bytes at hand, one bit each, first byte lowest: every byte below 0Eh or a comma (the stops
  // of a field's plain text), and every place past the bytes at hand.
  static std::uint64_t stop_marks(std::string_view bytes) { return stop_marks_in<64>(bytes); }
  // stop_marks() from a look at 48 bytes only, every place past them marked too: as good where
  // the entry ends within them, as the game's entries of about 36 bytes do, and one compare of
  // sixteen bytes less for each entry of a run.
  static std::uint64_t stop_marks_near(std::string_view bytes) { return stop_marks_in<48>(bytes); }
  template <std::size_t kBytes>
  static std::uint64_t stop_marks_in(std::string_view bytes) {
    constexpr std::uint64_t kLooked =
        kBytes == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kBytes) - 1;
    const std::uint64_t at_hand =
        bytes.size() >= kBytes ? kLooked : (std::uint64_t{1} << bytes.size()) - 1;
    return textio::control_or_comma_bits<kBytes>(bytes.data()) | ~at_hand;
  }
  static std::uint64_t drop_lowest(std::uint64_t bits) { return bits & (bits - 1); }
  // Whether a CR LF stands at `at`: its two bytes compared at once.
  static bool ends_line(const char* at) {
    using textio::field_bytes::kCarriageReturn;
    using textio::field_bytes::kLineFeed;
    constexpr std::uint16_t kLineEnd = std::endian::native == std::endian::little
                                           ? kLineFeed << 8 | kCarriageReturn
                                           : kCarriageReturn << 8 | kLineFeed;
    std::uint16_t pair;
    std::memcpy(&pair, at, 2);
    return pair == kLineEnd;
  }

  // Where the first three lines of an entry end, from its stop_marks(), when each line ends in a
  // CR LF: two marked bytes, so that the next line's end is the mark after them. An end found at
  // 64 is none: the marks stop there.
  struct LineEnds {
    unsigned first;
    unsigned second;
    unsigned third;
  };
  static LineEnds line_ends(std::uint64_t marks) {
    const auto first = static_cast<unsigned>(std::countr_zero(marks));
    marks = drop_lowest(drop_lowest(marks));
    const auto second = static_cast<unsigned>(std::countr_zero(marks));
    marks = drop_lowest(drop_lowest(marks));
    return {first, second, static_cast<unsigned>(std::countr_zero(marks))};
  }
  // Whether the first two lines end in CR LF, whole among the `size` bytes at hand from `at`,
  // and start plainly.
  static bool two_plain_lines(const char* at, std::size_t size, const LineEnds& line) {
    return line.second < 64 && line.second + 1 < size && ends_line(at + line.first) &&
           ends_line(at + line.second) && textio::starts_plain_field(at[0]) &&
           textio::starts_plain_field(at[line.first + 2]);
  }

  // Where the entry at `at` ends, past its last CR LF, when it stands in the game's form whole
  // among the `size` bytes at hand and the next 64, with `marks` its stop_marks(), and its score
  // line holds a plain score, blanks around it, that `admits` passes: null otherwise.
  template <typename Admits>
  [[gnu::always_inline]] static const char* passed_entry_end(const char* at, std::size_t size,
                                                             std::uint64_t marks, Admits admits) {
    const LineEnds line = line_ends(marks);
    if (line.third >= 64 || line.third + 1 >= size || !ends_line(at + line.first) ||
        !ends_line(at + line.second) || !ends_line(at + line.third) ||
        !textio::starts_plain_field(at[0]) || !textio::starts_plain_field(at[line.first + 2])) {
      return nullptr;
    }
    // The score takes its whole line. The CR that ends the line stops the scans for blanks.
    const char* score_text = at + line.second + 2;
    const char* const line_end = at + line.third;
    while (*score_text == textio::field_bytes::kBlank) ++score_text;
    numeric::PlainScore score;
    const char* stop = numeric::read_plain_score(score_text, at + size, score);
    if (stop == nullptr) return nullptr;
    while (*stop == textio::field_bytes::kBlank) ++stop;
    if (stop != line_end || !admits(score)) return nullptr;
    return line_end + 2;
  }

  enum class GroupRead { kPassed, kHeld, kNone };
  // The entry's reads when its first two lines stand whole among the next 64 bytes at hand, and
  // its third does too: passed over, or the score left to read with the name held. kNone when
  // the entry is not in that form, or runs past the bytes at hand; then nothing is taken.
  GroupRead read_group(double bound) {
    const std::string_view bytes = input_.available();
    if (bytes.empty()) return GroupRead::kNone;
    const char* const at = bytes.data();
    const std::uint64_t marks = stop_marks(bytes);
    const LineEnds line = line_ends(marks);
    if (!two_plain_lines(at, bytes.size(), line) || line.third >= 64 ||
        line.third + 1 >= bytes.size()) {
      return GroupRead::kNone;
    }
    const auto at_most_bound = [bound](const numeric::PlainScore& score) {
      return numeric::plain_score_ceiling(score) <= bound;
    };
    if (const char* const next = passed_entry_end(at, bytes.size(), marks, at_most_bound)) {
      input_.skip(static_cast<std::size_t>(next - at));
      return GroupRead::kPassed;
    }
    std::size_t name_size = line.first;
    while (name_size != 0 && at[name_size - 1] == textio::field_bytes::kBlank) --name_size;
    input_.hold({at, name_size});
    input_.skip(line.second + 2);
    return fields_.skip_number_at_most(bound) ? GroupRead::kPassed : GroupRead::kHeld;
  }

  // The entry's reads when read_group() does not take it. When the bytes at hand end inside an
  // entry in the game's form, the reads one by one would ask for the next block before they
  // leave it: it is asked for at once, and the group read tried again.
  bool read_entry_out_of_line(double bound);
  // Whether `bytes` are the start of an entry in the game's form (name, note and score lines, the
  // fields plainly led, the score line without a blank inside its text) that runs on past them,
  // so that reading its fields one by one asks for the next block. `marks` are their
  // stop_marks().
  static bool entry_runs_past(std::string_view bytes, std::uint64_t marks);

  // The look at an entry takes its next 64 bytes, however few of them are at hand.
  static_assert(textio::InputChannel::kReadablePast >= 64, "an entry's look reads past the bytes");

  textio::FieldReader& fields_;
  textio::InputChannel& input_;
  numeric::CeilingDigits bound_digits_;
};

}  // namespace scores

#endif  // SCORES_ENTRY_SCAN_H_
