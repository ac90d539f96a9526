// Any bytes read as history.csv either give the last periods asked for and the best, or end the
// run with one of the reader's fatal errors and a line that names the file and a line. What the
// reader gives is what a keep of every period ends with, and written again as maint writes
// history.csv it reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "maint/history_line.h"
#include "scores/local_time_text.h"
#include "scores/period_history.h"
#include "scores/utf8_text.h"
#include "support/fake_program.h"

namespace {

using frame::ErrorNumber;

constexpr std::size_t kKept = 10;

struct Read {
  ErrorNumber error = ErrorNumber::kNone;
  std::string line;  // on standard error
  scores::PeriodHistory history;
};

Read read(const std::string& bytes, std::size_t kept) {
  testing_support::FakeProgram program;
  program.seam->add_file("/game/history.csv", bytes);
  Read read;
  read.error = program.run([&] {
    read.history = scores::read_period_history(program.channels, "history.csv", 2, kept);
  });
  read.line = program.seam->standard_error();
  return read;
}

void require(bool condition) {
  if (!condition) std::abort();
}

scores::ClosedPeriod without_line(scores::ClosedPeriod period) {
  period.line = 0;
  return period;
}

bool same_periods(const scores::PeriodHistory& a, const scores::PeriodHistory& b) {
  if (a.latest.size() != b.latest.size() || a.best.has_value() != b.best.has_value()) return false;
  for (std::size_t k = 0; k < a.latest.size(); ++k) {
    if (!(without_line(a.latest[k]) == without_line(b.latest[k]))) return false;
  }
  return !a.best || without_line(*a.best) == without_line(*b.best);
}

// The periods as maint writes them, the oldest first.
std::string written_again(const scores::PeriodHistory& history) {
  std::vector<const scores::ClosedPeriod*> periods;
  if (history.best_is_older()) periods.push_back(&*history.best);
  for (auto period = history.latest.rbegin(); period != history.latest.rend(); ++period) {
    periods.push_back(&*period);
  }
  std::string bytes = std::string(maint::kHistoryHeader) + "\r\n";
  for (const scores::ClosedPeriod* period : periods) {
    bytes += scores::iso_8601_text(period->closed) + "," + maint::csv_field(period->leader) + "," +
             period->score_text + "," + std::to_string(period->players) + "\r\n";
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Read kept = read(bytes, kKept);
  if (kept.error != ErrorNumber::kNone) {
    require(kept.error == ErrorNumber::kInputPastEndOfFile ||
            kept.error == ErrorNumber::kTypeMismatch ||
            kept.error == ErrorNumber::kIllegalFunctionCall);
    require(kept.line.starts_with("history.csv: line "));
    return 0;
  }
  const scores::PeriodHistory& history = kept.history;
  require(history.latest.size() <= kKept);
  require(history.best.has_value() == !history.latest.empty());
  for (std::size_t k = 0; k < history.latest.size(); ++k) {
    const scores::ClosedPeriod& period = history.latest[k];
    require(scores::is_utf8(period.leader));
    require(period.score <= history.best->score);
    if (k > 0) require(period.line < history.latest[k - 1].line);
  }
  if (history.best && !history.best_is_older()) {
    bool found = false;
    for (const scores::ClosedPeriod& period : history.latest) found |= history.is_best(period);
    require(found);
  }

  // Every period kept: the same last ones, the same best.
  const Read every = read(bytes, bytes.size() + 1);
  require(every.error == ErrorNumber::kNone);
  require(every.history.best == history.best);
  require(every.history.latest.size() >= history.latest.size());
  for (std::size_t k = 0; k < history.latest.size(); ++k) {
    require(every.history.latest[k] == history.latest[k]);
  }

  const Read again = read(written_again(history), kKept);
  require(again.error == ErrorNumber::kNone);
  require(same_periods(again.history, history));
  return 0;
}
