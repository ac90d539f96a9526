// Number lines of the data files: the line form of a number as one line of a channel.
#ifndef TEXTIO_NUMBER_LINE_H_
#define TEXTIO_NUMBER_LINE_H_

#include <cstdint>

namespace textio {

class Channels;

// Writes the value's line form (text form and one blank) through write_string_line, which ends
// the line; its failures are those of write_string_line.
void write_number_line(Channels& channels, int number, std::int16_t value);
void write_number_line(Channels& channels, int number, float value);
void write_number_line(Channels& channels, int number, double value);

}  // namespace textio

#endif  // TEXTIO_NUMBER_LINE_H_
