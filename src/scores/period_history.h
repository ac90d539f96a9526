// history.csv read back: the record of the closed periods that maint --archive keeps, one line a
// close-out after a header line (the time it closed, the leader's name in UTF-8, the leader's
// score, the players of the period). An operator may have opened the file in a spreadsheet and
// saved it again, so more is taken than maint writes: a UTF-8 byte-order mark, LF or CR LF line
// ends (or a CR alone), fields in quotation marks with each quotation mark inside doubled and line
// ends inside, blank lines and lines of empty fields, columns past the fourth, and blanks around
// the time, the score and the count. The header is the first line that is not blank where its
// first four fields are the column names, in any case; a file without one starts with a period.
//
// The file may hold thousands of lines: it is read as a stream, and only the last periods and the
// best one are kept.
#ifndef SCORES_PERIOD_HISTORY_H_
#define SCORES_PERIOD_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/local_time.h"

namespace textio {
class Channels;
}

namespace scores {

inline constexpr std::string_view kHistoryColumns[] = {"closed", "leader", "score", "players"};

struct ClosedPeriod {
  std::uint64_t line = 0;  // where its line begins in the file, from 1
  host::LocalTime closed;
  std::string leader;  // UTF-8, as the file holds it
  // The score as written, without the blanks around it: a decimal number, "7735", "-.5", "1E+16"
  // (an optional sign, digits with at most one point, an optional exponent E or D in either
  // case), whose value is `score`.
  std::string score_text;
  double score = 0;
  std::uint64_t players = 0;
  bool operator==(const ClosedPeriod&) const = default;
};

struct PeriodHistory {
  // The last periods of the file, the newest (the last line) first.
  std::vector<ClosedPeriod> latest;
  // The highest score, the first of equal ones in the file; none in a history of no period.
  std::optional<ClosedPeriod> best;

  bool is_best(const ClosedPeriod& period) const { return best && best->line == period.line; }
  // The best period came before all of `latest`, so that they do not show it.
  bool best_is_older() const { return best && (latest.empty() || best->line < latest.back().line); }
};

// Reads the history at the native path `path` (host/files.h: as the operator typed it) on the
// channel `number`, which it opens for input and closes, keeping the last `kept` periods and
// the best. A line that is not a history line is the frame's fatal error, whose line on standard
// error names the file, the line and what is wrong ("history.csv: line 7: field 3, the score, is
// not a number"): 62 "Input past end of file" for a line of fewer than four fields, or a file
// that ends inside quotation marks; 13 "Type mismatch" for a field not of its kind (a time as
// maint writes it, text in UTF-8, a decimal number within a double's range, a count); 5 "Illegal
// function call" for a field of 32,767 bytes or more, as in every file of the game. A file that
// cannot be opened or read fails as the open and the read do (53 for a missing file).
PeriodHistory read_period_history(textio::Channels& channels, std::string_view path, int number,
                                  std::size_t kept);

}  // namespace scores

#endif  // SCORES_PERIOD_HISTORY_H_
