// The plain path of the field reader, and the reference of its faster reads: each field is
// collected from the input channel into a text of its own (leading blanks skipped, what ends the
// field taken, runs of ordinary bytes copied from the channel's buffer in bulk), and its value is
// then extracted from that text: a string as the text shows it, a number by parse_single_text or
// parse_double_text. FieldReader takes the common fields where they stand in the channel's
// buffer and leaves every other field to this reader; on the same bytes, each of its reads gives
// what a read of this one gives, and asks the host for more bytes at the same moment.
#ifndef TEXTIO_PLAIN_FIELD_READER_H_
#define TEXTIO_PLAIN_FIELD_READER_H_

#include <string>
#include <string_view>

#include "numeric/number_parse.h"
#include "textio/channels.h"

namespace textio {

class PlainFieldReader {
 public:
  // 52 "Bad file name or number" when channel `number` is not open, 62 "Input past end of file"
  // when it is open for output. Valid while the channel stays open.
  PlainFieldReader(Channels& channels, int number);
  explicit PlainFieldReader(InputChannel input);

  // The string value; it stays valid until the next read.
  std::string_view read_string();
  float read_single();
  double read_double();

 private:
  InputChannel input_;
  std::string text_;
};

// What follows the byte that ended a number field's text, up to the next field, as the plain path
// takes it: after a CR the LF of a CR LF, after a blank the blanks up to the comma or line end
// that ends the field; nothing after a comma.
void finish_number_field(InputChannel& input, char end_byte);

// The fatal error of a number field's fault (not kNone): 6 "Overflow" for a number too large for
// its kind, 13 "Type mismatch" for a type mark that the number does not fit.
[[noreturn]] void fail_number(InputChannel& input, numeric::NumberFault fault);

}  // namespace textio

#endif  // TEXTIO_PLAIN_FIELD_READER_H_
