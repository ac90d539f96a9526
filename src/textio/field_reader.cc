#include "textio/field_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "frame/frame.h"
#include "numeric/number_parse.h"
#include "textio/channels.h"

namespace textio {

namespace {

using frame::ErrorNumber;

constexpr int kBlank = field_bytes::kBlank;
constexpr int kTab = field_bytes::kTab;
constexpr int kLineFeed = field_bytes::kLineFeed;
constexpr int kCarriageReturn = field_bytes::kCarriageReturn;
constexpr int kComma = field_bytes::kComma;
constexpr int kQuotationMark = field_bytes::kQuotationMark;

// A field text holds at most this many bytes; one more is a fatal error, raised while the field
// is collected so that a huge field is never held whole.
constexpr std::size_t kMaxFieldBytes = 32766;

enum class ReadKind { kString, kNumber };

// The bytes that end or change a run of ordinary field bytes, for each way of collecting a field.
using ByteSet = std::array<bool, 256>;

constexpr ByteSet byte_set(std::string_view bytes) {
  ByteSet set{};
  for (const char byte : bytes) set[static_cast<unsigned char>(byte)] = true;
  return set;
}

constexpr ByteSet kQuotedSpecial = byte_set(std::string_view("\"\0", 2));
constexpr ByteSet kStringSpecial = byte_set(std::string_view("\r,\n\0", 4));
constexpr ByteSet kNumberSpecial = byte_set(std::string_view("\r,\n\0 ", 5));

// CR LF and a lone CR both end a line.
void finish_line_end(InputChannel& input) {
  if (input.take() != kLineFeed) input.put_back();
}

// After a closing quotation mark or a number's blank: blanks up to the comma or the line end
// that ends the field belong to it; anything else starts the next field.
void skip_to_next_field(InputChannel& input) {
  int byte = input.take();
  while (byte == kBlank) byte = input.take();
  if (byte == kCarriageReturn) {
    finish_line_end(input);
  } else if (byte != kComma && byte != kEndOfData) {
    input.put_back();
  }
}

// Collects one field's text from the channel: skips the blanks before it, takes its bytes, and
// consumes what ends it, leaving the channel at the start of the next field. Runs of ordinary
// bytes are taken from the channel's buffer in bulk.
class FieldCollector {
 public:
  FieldCollector(frame::Frame& frame, InputChannel& input, std::string& text)
      : frame_(frame), input_(input), text_(text) {
    text_.clear();
  }

  void collect(ReadKind kind) {
    int byte = input_.take();
    while (byte == kBlank) byte = input_.take();
    if (byte == kEndOfData) frame_.fatal(ErrorNumber::kInputPastEndOfFile);

    if (kind == ReadKind::kString && byte == kQuotationMark) {
      collect_quoted();
      skip_to_next_field(input_);
    } else {
      input_.put_back();
      collect_unquoted(kind);
    }
  }

 private:
  void append(std::string_view bytes) {
    if (bytes.size() > kMaxFieldBytes - text_.size()) {
      frame_.fatal(ErrorNumber::kIllegalFunctionCall);
    }
    text_ += bytes;
  }
  void append(int byte) {
    const char single = static_cast<char>(byte);
    append(std::string_view(&single, 1));
  }

  // Takes the run of ordinary bytes that comes next, then the byte that ends it (kEndOfData at the
  // end of the data).
  int take_run(const ByteSet& special) {
    while (true) {
      const std::string_view bytes = input_.available();
      if (bytes.empty()) return kEndOfData;
      std::size_t run = 0;
      while (run < bytes.size() && !special[static_cast<unsigned char>(bytes[run])]) ++run;
      append(bytes.substr(0, run));
      input_.skip(run);
      if (run < bytes.size()) return input_.take();
    }
  }

  // Everything up to the closing quotation mark belongs to the field, commas and line ends too.
  void collect_quoted() {
    append(kQuotationMark);
    while (true) {
      const int byte = take_run(kQuotedSpecial);
      if (byte == kEndOfData || byte == kQuotationMark) return;
      // A NUL is dropped.
    }
  }

  void collect_unquoted(ReadKind kind) {
    const ByteSet& special = kind == ReadKind::kNumber ? kNumberSpecial : kStringSpecial;
    while (true) {
      int byte = take_run(special);
      switch (byte) {
        case kEndOfData:
        case kComma:
          return;
        case kCarriageReturn:
          finish_line_end(input_);
          return;
        case kBlank:  // only a number read stops at a blank
          skip_to_next_field(input_);
          return;
        case kLineFeed:
          // A lone line feed is no line end: a run of them stays inside the field, and one
          // carriage return right after the run is dropped.
          while (byte == kLineFeed) {
            if (kind == ReadKind::kNumber) append(byte);
            byte = input_.take();
          }
          if (byte != kCarriageReturn) input_.put_back();
          break;
        default:  // a NUL is dropped
          break;
      }
    }
  }

  frame::Frame& frame_;
  InputChannel& input_;
  std::string& text_;
};

bool is_leading_space(char byte) { return byte == kBlank || byte == kTab || byte == kLineFeed; }

// The string value of a field text: a quoted value as it stands, otherwise without the blanks
// that trail it.
std::string_view string_value(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_leading_space(text[begin])) ++begin;
  std::size_t end = text.size();
  if (begin < text.size() && text[begin] == kQuotationMark) {
    ++begin;
    end = std::min(end, text.find(static_cast<char>(kQuotationMark), begin));
  } else {
    while (end > begin && text[end - 1] == kBlank) --end;
  }
  return text.substr(begin, end - begin);
}

// A number field that lies whole in the channel's buffer, up to the byte that ends it.
struct FieldInBuffer {
  std::string_view text;  // from the field's first byte after the blanks
  char end_byte;          // a comma, a CR or a blank
};

// The first byte of `special` in `bytes` from `from` on, or the end.
std::size_t find_special(std::string_view bytes, std::size_t from, const ByteSet& special) {
  while (from < bytes.size() && !special[static_cast<unsigned char>(bytes[from])]) ++from;
  return from;
}

// The number field at the start of `bytes` when it is found there whole and its bytes all stand
// in its text: no LF or NUL in it. Empty otherwise, and then the field is collected byte by byte.
std::optional<FieldInBuffer> find_number_in_buffer(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size() && bytes[start] == kBlank) ++start;
  if (start == bytes.size()) return std::nullopt;
  const std::size_t end = find_special(bytes, start, kNumberSpecial);
  if (end == bytes.size() || bytes[end] == kLineFeed || bytes[end] == '\0') return std::nullopt;
  return FieldInBuffer{bytes.substr(start, end - start), bytes[end]};
}

[[noreturn]] void fail_number(frame::Frame& frame, numeric::NumberFault fault) {
  frame.fatal(fault == numeric::NumberFault::kOverflow ? ErrorNumber::kOverflow
                                                       : ErrorNumber::kTypeMismatch);
}

}  // namespace

FieldReader::FieldReader(Channels& channels, int number)
    : frame_(channels.frame()), input_(channels.input(number)) {}

std::string_view FieldReader::collect(bool number_read) {
  FieldCollector(frame_, input_, text_)
      .collect(number_read ? ReadKind::kNumber : ReadKind::kString);
  return text_;
}

void FieldReader::read_two_strings() {
  input_.hold(read_string());
  read_string();
}

bool FieldReader::entry_runs_past(std::string_view bytes, std::uint64_t ends) {
  // Within 64 bytes only: a longer entry is read field by field.
  if (bytes.empty() || bytes.size() >= 64) return false;
  const char* const at = bytes.data();
  const auto size = static_cast<unsigned>(bytes.size());
  unsigned start = 0;
  for (int line = 0; line < 2; ++line) {
    if (start == size) return true;
    if (!plain_start(at[start])) return false;
    const auto end = static_cast<unsigned>(std::countr_zero(ends));
    if (end == size) return true;
    if (at[end] != kCarriageReturn) return false;
    if (end + 1 == size) return true;
    if (at[end + 1] != kLineFeed) return false;
    ends = drop_lowest(drop_lowest(ends));
    start = end + 2;
  }
  // A blank ends a number's text; a field after it would start on the same line.
  const auto end = static_cast<unsigned>(std::countr_zero(ends));
  if (end + 1 < size) return false;
  while (start != end && at[start] == kBlank) ++start;
  while (start != end && at[start] != kBlank) ++start;
  while (start != end && at[start] == kBlank) ++start;
  return start == end && (end == size || at[end] == kCarriageReturn);
}

std::uint64_t FieldReader::pass_entries_at_most(double bound, std::uint64_t most) {
  if (!(digit_bounds_.bound() == bound)) digit_bounds_.set(bound);
  std::uint64_t passed = 0;
  std::string_view bytes = input_.available();
  const char* at = bytes.data();
  while (passed < most) {
    const std::string_view rest(at, static_cast<std::size_t>(bytes.data() + bytes.size() - at));
    std::uint64_t ends = 0;
    if (!rest.empty()) {
      const char* next =
          passed_run_entry_end(at, rest.size(), line_end_bits_near(rest), digit_bounds_);
      if (next == nullptr) {
        ends = line_end_bits(rest);
        next = passed_run_entry_end(at, rest.size(), ends, digit_bounds_);
      }
      if (next != nullptr) {
        at = next;
        ++passed;
        continue;
      }
    }
    // The reads one by one ask for the next block in an entry that runs past the bytes at hand,
    // or when none are left: so does the run, and goes on.
    input_.skip(static_cast<std::size_t>(at - bytes.data()));
    if (!rest.empty() && !(entry_runs_past(rest, ends) && input_.extend())) return passed;
    bytes = input_.available();
    if (bytes.empty()) return passed;
    at = bytes.data();
  }
  input_.skip(static_cast<std::size_t>(at - bytes.data()));
  return passed;
}

bool FieldReader::read_entry_out_of_line(double bound) {
  while (true) {
    const std::string_view bytes = input_.available();
    if (bytes.empty() || !entry_runs_past(bytes, line_end_bits(bytes)) || !input_.extend()) break;
    const GroupRead read = read_group(bound);
    if (read != GroupRead::kNone) return read == GroupRead::kPassed;
  }
  read_two_strings();
  return skip_number_at_most(bound);
}

// A field that the inline read does not take: quoted, led by a TAB, holding a LF or NUL, or not
// whole in the buffer.
std::string_view FieldReader::read_collected_string() { return string_value(collect(false)); }

// The field parsed where it stands when it lies whole in the buffer: a plain number that a
// comma, CR or blank ends is the whole field text. What ends the field is taken before a fault
// ends the run, as when the field is collected first.
template <typename Parsed, typename ParsePlain, typename Parse>
auto FieldReader::read_number(ParsePlain parse_plain, Parse parse) {
  std::string_view bytes = input_.available();
  std::size_t start = 0;
  while (true) {
    while (start < bytes.size() && bytes[start] == kBlank) ++start;
    // A number that runs on past the bytes at hand is read with the next block behind them.
    if (find_special(bytes, start, kNumberSpecial) != bytes.size() || !input_.extend()) break;
    bytes = input_.available();
    start = 0;
  }
  Parsed parsed;
  const std::size_t taken = parse_plain(bytes.substr(start), parsed);
  const std::size_t end = start + taken;
  const char* const last = bytes.data() + bytes.size();
  if (end != start && end < bytes.size() &&
      (bytes[end] == kComma || bytes[end] == kCarriageReturn || bytes[end] == kBlank)) {
    take_number_end(bytes.data(), bytes.data() + end, last);
  } else if (const std::optional<FieldInBuffer> field = find_number_in_buffer(bytes)) {
    parsed = parse(field->text);
    take_number_end(bytes.data(), field->text.data() + field->text.size(), last);
  } else {
    parsed = parse(collect(true));
  }
  if (parsed.fault != numeric::NumberFault::kNone) fail_number(frame_, parsed.fault);
  return parsed.value;
}

// What follows a number field's end byte when it is not the game's blank and CR LF.
void FieldReader::finish_number_field_out_of_line(char end_byte) {
  if (end_byte == kCarriageReturn) {
    finish_line_end(input_);
  } else if (end_byte != kComma) {
    skip_to_next_field(input_);
  }
}

float FieldReader::read_single() {
  return read_number<numeric::ParsedSingle>(numeric::parse_plain_single,
                                            numeric::parse_single_text);
}

double FieldReader::read_double() {
  return read_number<numeric::ParsedDouble>(numeric::parse_plain_double,
                                            numeric::parse_double_text);
}

std::string read_string_field(Channels& channels, int number) {
  return std::string(FieldReader(channels, number).read_string());
}

float read_single_field(Channels& channels, int number) {
  return FieldReader(channels, number).read_single();
}

double read_double_field(Channels& channels, int number) {
  return FieldReader(channels, number).read_double();
}

}  // namespace textio
