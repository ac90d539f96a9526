// The text field reader: takes the next field from an input channel as a string, a single or a
// double. Fields end at commas and line ends; a string field may stand in quotation marks.
#ifndef TEXTIO_FIELD_READER_H_
#define TEXTIO_FIELD_READER_H_

#include <string>

namespace textio {

class Channels;

std::string read_string_field(Channels& channels, int number);
float read_single_field(Channels& channels, int number);
double read_double_field(Channels& channels, int number);

}  // namespace textio

#endif  // TEXTIO_FIELD_READER_H_
