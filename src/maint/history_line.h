// history.csv, the record of the closed periods that maint keeps with --archive: one line for
// each close-out, after a header line, as RFC 4180 has them (fields separated by commas, each
// line ended by CR LF) and in UTF-8:
//
//   closed,leader,score,players
//   2026-01-05T04:00:00+01:00,ada,7735,12
//
// the time of the close-out (local time with its offset from UTC), the leader's name in Unicode
// from code page 437, whole, the leader's score as hiscore.dat records it (with E for the
// exponent, which spreadsheets read), and the players of the period.
#ifndef MAINT_HISTORY_LINE_H_
#define MAINT_HISTORY_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "host/local_time.h"

namespace maint {

inline constexpr std::string_view kHistoryHeader = "closed,leader,score,players";

// The text as one field: in quotation marks, with each quotation mark doubled, when it holds a
// comma or a quotation mark or begins or ends with a blank; as it is otherwise.
std::string csv_field(std::string_view text);

// The line of one close-out, without its line end. `leader` is in code page 437.
std::string history_line(const host::LocalTime& closed, std::string_view leader, double score,
                         std::uint64_t players);

}  // namespace maint

#endif  // MAINT_HISTORY_LINE_H_
