// The text field reader: takes the next field from an input channel as a string, a single or a
// double. Fields end at commas and line ends; a string field may stand in quotation marks.
#ifndef TEXTIO_FIELD_READER_H_
#define TEXTIO_FIELD_READER_H_

#include <string>
#include <string_view>

#include "textio/channels.h"

namespace frame {
class Frame;
}

namespace textio {

std::string read_string_field(Channels& channels, int number);
float read_single_field(Channels& channels, int number);
double read_double_field(Channels& channels, int number);

// Reads many fields from one input channel with no string for each: a field that lies whole in
// the channel's buffer is taken where it stands, numbers parsed in place; any other field is
// collected byte by byte into one text kept for the next. The same fields and failures as the
// functions above.
class FieldReader {
 public:
  // 52 "Bad file name or number" when channel `number` is not open, 62 "Input past end of file"
  // when it is open for output. Valid while the channel stays open.
  FieldReader(Channels& channels, int number);

  // The string value; it stays valid until the next read on the channel.
  std::string_view read_string();
  float read_single();
  double read_double();

  InputChannel& input() { return input_; }

 private:
  std::string_view collect(bool number_read);
  template <typename Parsed, typename ParsePlain, typename Parse>
  auto read_number(ParsePlain parse_plain, Parse parse);
  void finish_number_field(char end_byte);

  frame::Frame& frame_;
  InputChannel input_;
  std::string text_;
};

}  // namespace textio

#endif  // TEXTIO_FIELD_READER_H_
