#include "textio/field_reader.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "numeric/number_parse.h"
#include "textio/channels.h"

namespace textio {

namespace {

using field_bytes::kBlank;
using field_bytes::kCarriageReturn;
using field_bytes::kComma;
using field_bytes::kLineFeed;

// Whether `byte` ends the text of a number field, or stands in it only as the plain path reads
// it (a LF or a NUL).
bool stops_number_text(char byte) {
  return byte == kCarriageReturn || byte == kComma || byte == kBlank || byte == kLineFeed ||
         byte == '\0';
}

}  // namespace

FieldReader::FieldReader(Channels& channels, int number)
    : input_(channels.input(number)), plain_(input_) {}

// A plain number that a comma, CR or blank ends within the bytes at hand is the whole field text,
// parsed where it stands, and taken with what ends the field before a fault ends the run, as the
// plain path takes it. False when the next field is no such number; then nothing is taken.
template <typename Parsed>
bool FieldReader::take_plain_number(std::size_t (*parse_plain)(std::string_view, Parsed&),
                                    Parsed& parsed) {
  while (true) {
    const std::string_view bytes = input_.available();
    std::size_t start = 0;
    while (start < bytes.size() && bytes[start] == kBlank) ++start;
    const std::size_t end = start + parse_plain(bytes.substr(start), parsed);
    if (end != start && end < bytes.size() &&
        (bytes[end] == kComma || bytes[end] == kCarriageReturn || bytes[end] == kBlank)) {
      take_number_end(bytes.data(), bytes.data() + end, bytes.data() + bytes.size());
      if (parsed.fault != numeric::NumberFault::kNone) fail_number(input_, parsed.fault);
      return true;
    }
    // A number that runs on past the bytes at hand is looked at again with the next block behind
    // them.
    std::size_t stop = start;
    while (stop < bytes.size() && !stops_number_text(bytes[stop])) ++stop;
    if (stop != bytes.size() || !input_.extend()) return false;
  }
}

float FieldReader::read_single() {
  numeric::ParsedSingle parsed{};
  if (take_plain_number(numeric::parse_plain_single, parsed)) return parsed.value;
  return plain_.read_single();
}

double FieldReader::read_double() {
  numeric::ParsedDouble parsed{};
  if (take_plain_number(numeric::parse_plain_double, parsed)) return parsed.value;
  return plain_.read_double();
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
