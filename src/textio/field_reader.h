// The text field reader: takes the next field from an input channel as a string, a single or a
// double. Fields end at commas and line ends; a string field may stand in quotation marks.
#ifndef TEXTIO_FIELD_READER_H_
#define TEXTIO_FIELD_READER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "numeric/plain_score.h"
#include "textio/byte_classes.h"
#include "textio/channels.h"
#include "textio/plain_field_reader.h"

namespace textio {

std::string read_string_field(Channels& channels, int number);
float read_single_field(Channels& channels, int number);
double read_double_field(Channels& channels, int number);

// Whether a field that starts with `byte` is taken as it stands: not led by a blank (skipped),
// a quotation mark, a TAB or another control byte, nor empty.
inline bool starts_plain_field(char byte) {
  return !is_control_or_comma(byte) && byte != field_bytes::kBlank &&
         byte != field_bytes::kQuotationMark;
}

// Reads many fields from one input channel with no string for each: a field that lies whole in
// the channel's buffer in its common form is taken where it stands, numbers parsed in place; any
// other field is the plain path's (PlainFieldReader). The same fields and failures as the
// functions above, and the host is asked for more bytes at the same moments.
class FieldReader {
 public:
  // 52 "Bad file name or number" when channel `number` is not open, 62 "Input past end of file"
  // when it is open for output. Valid while the channel stays open.
  FieldReader(Channels& channels, int number);
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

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
    return plain_.read_string();
  }

  float read_single();
  double read_double();

  // Takes the next number field without parsing it when its text alone shows that its value,
  // read as a single or as a double, is at most `bound`, and returns true; otherwise takes
  // nothing and returns false. Such a text is a plain score (numeric/plain_score.h) ended among
  // the bytes at hand by a comma, CR or blank. No such text fails a number read.
  bool skip_number_at_most(double bound) {
    using namespace field_bytes;
    const std::string_view bytes = input_.available();
    const char* const first = bytes.data();
    const char* const end = first + bytes.size();
    const char* at = first;
    while (at != end && *at == kBlank) ++at;
    if (at == end) return false;
    numeric::PlainScore score;
    const char* const stop = numeric::read_plain_score(at, end, score);
    if (stop == nullptr) return false;
    if (*stop != kComma && *stop != kCarriageReturn && *stop != kBlank) return false;
    if (!(numeric::plain_score_ceiling(score) <= bound)) return false;
    take_number_end(first, stop, end);
    return true;
  }

  InputChannel& input() { return input_; }

 private:
  // The first CR, comma, LF or NUL in [at, end), or `end`. It may look at up to 15 bytes past
  // `end`.
  static const char* find_string_end(const char* at, const char* end) {
    using namespace field_bytes;
    while (true) {
      at = find_control_or_comma(at, end);
      if (at == end) return at;
      const char byte = *at;
      if (byte == kCarriageReturn || byte == kComma || byte == kLineFeed || byte == '\0') return at;
      ++at;  // another control byte, such as a TAB, belongs to the field
    }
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

  template <typename Parsed>
  bool take_plain_number(std::size_t (*parse_plain)(std::string_view, Parsed&), Parsed& parsed);

  // The scan for a string's end looks at 16 bytes at once, and the look at a plain score reads on
  // past the bytes at hand too.
  static_assert(InputChannel::kReadablePast >= 16 &&
                    InputChannel::kReadablePast >= numeric::kPlainScoreReadBytes,
                "the reads look past the bytes at hand");

  InputChannel input_;
  PlainFieldReader plain_;
};

}  // namespace textio

#endif  // TEXTIO_FIELD_READER_H_
