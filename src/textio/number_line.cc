/*
 * Three public overloads, one per number type, all pass to one template, which formats the value
 * into a local buffer and hands the result to the channel as a line.
 */
#include "textio/number_line.h"

#include "numeric/number_text.h"
#include "textio/channels.h"

namespace textio {
namespace {

template <typename Value>
void write_line_form(Channels& channels, int number, Value value) {
  // The buffer is local to each call, so no text is shared between writes.
  numeric::NumberTextBuffer buffer;
  channels.write_string_line(number, numeric::format_line_form(value, buffer));
}

}  // namespace

void write_number_line(Channels& channels, int number, std::int16_t value) {
  write_line_form(channels, number, value);
}

void write_number_line(Channels& channels, int number, float value) {
  write_line_form(channels, number, value);
}

void write_number_line(Channels& channels, int number, double value) {
  write_line_form(channels, number, value);
}

}  // namespace textio
