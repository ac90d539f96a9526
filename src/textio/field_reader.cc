#include "textio/field_reader.h"

#include <cstddef>
#include <string_view>

#include "frame/frame.h"
#include "textio/channels.h"
#include "textio/number_parse.h"

namespace textio {

namespace {

using frame::ErrorNumber;

constexpr int kBlank = 0x20;
constexpr int kTab = 0x09;
constexpr int kLineFeed = 0x0A;
constexpr int kCarriageReturn = 0x0D;
constexpr int kNul = 0x00;
constexpr int kComma = 0x2C;
constexpr int kQuotationMark = 0x22;

// A field text holds at most this many bytes; one more is a fatal error, raised while the field
// is collected so that a huge field is never held whole.
constexpr std::size_t kMaxFieldBytes = 32766;

enum class ReadKind { kString, kNumber };

// Collects one field's text from the channel: skips the blanks before it, takes its bytes, and
// consumes what ends it, leaving the channel at the start of the next field.
class FieldCollector {
 public:
  FieldCollector(Channels& channels, int number)
      : frame_(channels.frame()), input_(channels.input(number)) {}

  std::string collect(ReadKind kind) {
    int byte = input_.take();
    while (byte == kBlank) byte = input_.take();
    if (byte == kEndOfData) frame_.fatal(ErrorNumber::kInputPastEndOfFile);

    if (kind == ReadKind::kString && byte == kQuotationMark) {
      collect_quoted();
      skip_to_next_field();
    } else {
      collect_unquoted(kind, byte);
    }
    return std::move(text_);
  }

 private:
  void append(int byte) {
    if (text_.size() == kMaxFieldBytes) frame_.fatal(ErrorNumber::kIllegalFunctionCall);
    text_ += static_cast<char>(byte);
  }

  // Everything up to the closing quotation mark belongs to the field, commas and line ends too.
  void collect_quoted() {
    append(kQuotationMark);
    while (true) {
      const int byte = input_.take();
      if (byte == kEndOfData || byte == kQuotationMark) return;
      if (byte != kNul) append(byte);
    }
  }

  void collect_unquoted(ReadKind kind, int byte) {
    while (true) {
      switch (byte) {
        case kEndOfData:
          return;
        case kCarriageReturn:
          finish_line_end();
          return;
        case kComma:
          return;
        case kNul:
          break;
        case kLineFeed:
          // A lone line feed is no line end: a run of them stays inside the field, and one
          // carriage return right after the run is dropped.
          while (byte == kLineFeed) {
            if (kind == ReadKind::kNumber) append(byte);
            byte = input_.take();
          }
          if (byte == kCarriageReturn) break;
          continue;
        case kBlank:
          if (kind == ReadKind::kNumber) {
            skip_to_next_field();
            return;
          }
          append(byte);
          break;
        default:
          append(byte);
      }
      byte = input_.take();
    }
  }

  // After a closing quotation mark or a number's blank: blanks up to the comma or the line end
  // that ends the field belong to it; anything else starts the next field.
  void skip_to_next_field() {
    int byte = input_.take();
    while (byte == kBlank) byte = input_.take();
    if (byte == kCarriageReturn) {
      finish_line_end();
    } else if (byte != kComma && byte != kEndOfData) {
      input_.put_back();
    }
  }

  // CR LF and a lone CR both end a line.
  void finish_line_end() {
    if (input_.take() != kLineFeed) input_.put_back();
  }

  frame::Frame& frame_;
  InputChannel input_;
  std::string text_;
};

bool is_leading_space(char byte) { return byte == kBlank || byte == kTab || byte == kLineFeed; }

// The string value of a field text: a quoted value as it stands, otherwise without the blanks
// that trail it.
std::string string_value(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_leading_space(text[begin])) ++begin;
  text.remove_prefix(begin);
  if (!text.empty() && text.front() == kQuotationMark) {
    text.remove_prefix(1);
    return std::string(text.substr(0, text.find(static_cast<char>(kQuotationMark))));
  }
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == kBlank) --end;
  return std::string(text.substr(0, end));
}

[[noreturn]] void fail_number(frame::Frame& frame, NumberFault fault) {
  frame.fatal(fault == NumberFault::kOverflow ? ErrorNumber::kOverflow
                                              : ErrorNumber::kTypeMismatch);
}

}  // namespace

std::string read_string_field(Channels& channels, int number) {
  return string_value(FieldCollector(channels, number).collect(ReadKind::kString));
}

float read_single_field(Channels& channels, int number) {
  const std::string text = FieldCollector(channels, number).collect(ReadKind::kNumber);
  const ParsedSingle parsed = parse_single_text(text);
  if (parsed.fault != NumberFault::kNone) fail_number(channels.frame(), parsed.fault);
  return parsed.value;
}

double read_double_field(Channels& channels, int number) {
  const std::string text = FieldCollector(channels, number).collect(ReadKind::kNumber);
  const ParsedDouble parsed = parse_double_text(text);
  if (parsed.fault != NumberFault::kNone) fail_number(channels.frame(), parsed.fault);
  return parsed.value;
}

}  // namespace textio
