/*
 * Gathers what a run would have written as entries in call order, each output going from open to
 * kept or dropped, and renders the kept ones as text.
 */
#include "textio/dry_run.h"

#include <utility>

namespace textio {

namespace {

constexpr std::string_view kHead = " --dry-run: no file was written. A run would:\n";
constexpr std::string_view kEntryIndent = "  ";
constexpr std::string_view kNoteIndent = "    ";
// Every open was judged; what only writing meets is all that the report cannot answer for.
constexpr std::string_view kUnforeseen =
    "A run can still fail where only writing fails: a full disk or quota, a disk error.\n";

}  // namespace

std::size_t DryRun::add_output(std::string line) {
  entries_.push_back({std::move(line), {}, State::kOpen});
  // The index stays valid as a handle because entries are only appended; a dropped one is marked,
  // not erased.
  return entries_.size() - 1;
}

void DryRun::keep(std::size_t output) { entries_[output].state = State::kKept; }

void DryRun::drop(std::size_t output) { entries_[output].state = State::kDropped; }

void DryRun::tell(std::string line) {
  if (!entries_.empty() && entries_.back().state == State::kOpen) {
    entries_.back().notes.push_back(std::move(line));
  } else {
    // Kept from the start, so the report lists it and the next tell cannot nest under it.
    entries_.push_back({std::move(line), {}, State::kKept});
  }
}

std::string DryRun::report(std::string_view program) const {
  std::string text(program);
  text += kHead;
  for (const Entry& entry : entries_) {
    // An output still open is left out just like a dropped one, and its notes go with it.
    if (entry.state != State::kKept) continue;
    text += kEntryIndent;
    text += entry.line;
    text += '\n';
    for (const std::string& note : entry.notes) {
      text += kNoteIndent;
      text += note;
      text += '\n';
    }
  }
  text += kUnforeseen;
  return text;
}

}  // namespace textio
