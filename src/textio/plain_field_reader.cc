#include "textio/plain_field_reader.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "frame/frame.h"
#include "numeric/number_parse.h"
#include "textio/byte_classes.h"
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
  FieldCollector(InputChannel& input, std::string& text) : input_(input), text_(text) {
    text_.clear();
  }

  void collect(ReadKind kind) {
    int byte = input_.take();
    while (byte == kBlank) byte = input_.take();
    if (byte == kEndOfData) input_.fail(ErrorNumber::kInputPastEndOfFile, "the file ends too soon");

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
      input_.fail(ErrorNumber::kIllegalFunctionCall, "a field of 32,767 bytes or more");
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

}  // namespace

void fail_number(InputChannel& input, numeric::NumberFault fault) {
  if (fault == numeric::NumberFault::kOverflow) {
    input.fail(ErrorNumber::kOverflow, "a number too large for its kind");
  }
  input.fail(ErrorNumber::kTypeMismatch, "a number that its type mark (% or &) does not fit");
}

PlainFieldReader::PlainFieldReader(Channels& channels, int number)
    : PlainFieldReader(channels.input(number)) {}

PlainFieldReader::PlainFieldReader(InputChannel input) : input_(input) {}

std::string_view PlainFieldReader::read_string() {
  FieldCollector(input_, text_).collect(ReadKind::kString);
  return string_value(text_);
}

float PlainFieldReader::read_single() {
  FieldCollector(input_, text_).collect(ReadKind::kNumber);
  const numeric::ParsedSingle parsed = numeric::parse_single_text(text_);
  if (parsed.fault != numeric::NumberFault::kNone) fail_number(input_, parsed.fault);
  return parsed.value;
}

double PlainFieldReader::read_double() {
  FieldCollector(input_, text_).collect(ReadKind::kNumber);
  const numeric::ParsedDouble parsed = numeric::parse_double_text(text_);
  if (parsed.fault != numeric::NumberFault::kNone) fail_number(input_, parsed.fault);
  return parsed.value;
}

void finish_number_field(InputChannel& input, char end_byte) {
  if (end_byte == kCarriageReturn) {
    finish_line_end(input);
  } else if (end_byte != kComma) {
    skip_to_next_field(input);
  }
}

}  // namespace textio
