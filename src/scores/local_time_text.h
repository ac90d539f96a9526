// The text of a moment as web pages, data for scripts and spreadsheets take it: ISO 8601 with
// the offset from UTC, "2026-01-05T04:00:00+01:00".
#ifndef SCORES_LOCAL_TIME_TEXT_H_
#define SCORES_LOCAL_TIME_TEXT_H_

#include <string>

#include "host/local_time.h"

namespace scores {

std::string iso_8601_text(const host::LocalTime& time);

}  // namespace scores

#endif  // SCORES_LOCAL_TIME_TEXT_H_
