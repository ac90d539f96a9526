#include "scores/entry_scan.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scores {

using textio::field_bytes::kBlank;
using textio::field_bytes::kCarriageReturn;
using textio::field_bytes::kLineFeed;

bool EntryScan::entry_runs_past(std::string_view bytes, std::uint64_t marks) {
  // Within 64 bytes only: a longer entry is read field by field.
  if (bytes.empty() || bytes.size() >= 64) return false;
  const char* const at = bytes.data();
  const auto size = static_cast<unsigned>(bytes.size());
  unsigned start = 0;
  for (int line = 0; line < 2; ++line) {
    if (start == size) return true;
    if (!textio::starts_plain_field(at[start])) return false;
    const auto end = static_cast<unsigned>(std::countr_zero(marks));
    if (end == size) return true;
    if (at[end] != kCarriageReturn) return false;
    if (end + 1 == size) return true;
    if (at[end + 1] != kLineFeed) return false;
    marks = drop_lowest(drop_lowest(marks));
    start = end + 2;
  }
  // A blank ends a number's text; a field after it would start on the same line.
  const auto end = static_cast<unsigned>(std::countr_zero(marks));
  if (end + 1 < size) return false;
  while (start != end && at[start] == kBlank) ++start;
  while (start != end && at[start] != kBlank) ++start;
  while (start != end && at[start] == kBlank) ++start;
  return start == end && (end == size || at[end] == kCarriageReturn);
}

std::uint64_t EntryScan::pass_entries_at_most(double bound, std::uint64_t limit) {
  if (!(bound_digits_.bound() == bound)) bound_digits_.set(bound);
  const auto admitted = [this](const numeric::PlainScore& score) {
    return bound_digits_.admits(score);
  };
  std::uint64_t passed = 0;
  std::string_view bytes = input_.available();
  const char* at = bytes.data();
  while (passed < limit) {
    const std::string_view rest(at, static_cast<std::size_t>(bytes.data() + bytes.size() - at));
    std::uint64_t marks = 0;
    if (!rest.empty()) {
      const char* next = passed_entry_end(at, rest.size(), stop_marks_near(rest), admitted);
      if (next == nullptr) {
        marks = stop_marks(rest);
        next = passed_entry_end(at, rest.size(), marks, admitted);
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
    if (!rest.empty() && !(entry_runs_past(rest, marks) && input_.extend())) return passed;
    bytes = input_.available();
    if (bytes.empty()) return passed;
    at = bytes.data();
  }
  input_.skip(static_cast<std::size_t>(at - bytes.data()));
  return passed;
}

bool EntryScan::read_entry_out_of_line(double bound) {
  while (true) {
    const std::string_view bytes = input_.available();
    if (bytes.empty() || !entry_runs_past(bytes, stop_marks(bytes)) || !input_.extend()) break;
    const GroupRead read = read_group(bound);
    if (read != GroupRead::kNone) return read == GroupRead::kPassed;
  }
  input_.hold(fields_.read_string());
  fields_.read_string();
  return fields_.skip_number_at_most(bound);
}

}  // namespace scores
