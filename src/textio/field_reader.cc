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

// Whether `byte` ends the text of a number field, or stands in it only as the plain path reads
// it (a LF or a NUL).
bool stops_number_text(char byte) {
  return byte == kCarriageReturn || byte == kComma || byte == kBlank || byte == kLineFeed ||
         byte == '\0';
}

}  // namespace

FieldReader::FieldReader(Channels& channels, int number)
    : frame_(channels.frame()), input_(channels.input(number)), plain_(frame_, input_) {}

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
std::string_view FieldReader::read_collected_string() { return plain_.read_string(); }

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
      if (parsed.fault == numeric::NumberFault::kOverflow) frame_.fatal(ErrorNumber::kOverflow);
      if (parsed.fault != numeric::NumberFault::kNone) frame_.fatal(ErrorNumber::kTypeMismatch);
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
