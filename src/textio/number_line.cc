#include "textio/number_line.h"

#include "numeric/number_text.h"
#include "textio/channels.h"

namespace textio {
namespace {

template <typename Value>
void write_line_form(Channels& channels, int number, Value value) {
  numeric::NumberTextBuffer buffer;
  const std::string_view text = numeric::format_text_form(value, buffer);
  buffer[text.size()] = ' ';
  channels.write_string_line(number, std::string_view(buffer.data(), text.size() + 1));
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
