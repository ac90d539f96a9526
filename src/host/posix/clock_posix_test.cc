/*
 * Checks the seam's local time under three TZ settings. Each answer is turned back into seconds
 * since 1970 and must lie between two readings of the system clock. The TZ that the process
 * started with is put back at the end.
 */
#include <stdlib.h>
#include <time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/posix/process_seam_posix.h"

namespace host {
namespace {

// Seconds since 1970 of the moment that `time` names.
std::int64_t utc_seconds(const LocalTime& time) {
  using namespace std::chrono;
  const sys_days day{year{time.year} / time.month / time.day};
  // 05:30:00 on 1970-01-02 at offset 330 gives 86400 + 19800 - 19800 = 86400, midnight UTC.
  return day.time_since_epoch().count() * 86400 + time.hour * 3600 + time.minute * 60 +
         time.second - time.utc_offset_minutes * 60;
}

TEST(PosixClock, TellsLocalTimeWithItsOffsetFromUtc) {
  const char* const saved = ::getenv("TZ");
  // Copied, as setenv may overwrite the string behind `saved`; nullopt keeps an unset TZ apart
  // from an empty one.
  const std::optional<std::string> zone_before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  struct Zone {
    const char* tz;
    int offset_minutes;
  };
  // TZ strings count west of UTC as positive, so XST-05:30 is +330 minutes.
  for (const Zone zone : {Zone{"UTC0", 0}, Zone{"XST-05:30", 330}, Zone{"YST+08", -480}}) {
    ::setenv("TZ", zone.tz, 1);
    ::tzset();
    PosixProcessSeam seam;
    const std::int64_t before = ::time(nullptr);
    const LocalTime now = seam.local_time();
    const std::int64_t after = ::time(nullptr);
    EXPECT_EQ(now.utc_offset_minutes, zone.offset_minutes) << zone.tz;
    EXPECT_GE(utc_seconds(now), before) << zone.tz;
    EXPECT_LE(utc_seconds(now), after) << zone.tz;
  }
  if (zone_before) {
    ::setenv("TZ", zone_before->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace host
