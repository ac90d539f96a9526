#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>

#include "host/windows/process_seam_windows.h"

namespace host {
namespace {

// Seconds since 1970 of the moment that `time` names.
std::int64_t utc_seconds(const LocalTime& time) {
  using namespace std::chrono;
  const sys_days day{year{time.year} / time.month / time.day};
  return day.time_since_epoch().count() * 86400 + time.hour * 3600 + time.minute * 60 +
         time.second - time.utc_offset_minutes * 60;
}

// The local time, less its offset, is the moment now.
TEST(WindowsClock, TellsLocalTimeWithItsOffsetFromUtc) {
  WindowsProcessSeam seam;
  const std::int64_t before = std::time(nullptr);
  const LocalTime now = seam.local_time();
  const std::int64_t after = std::time(nullptr);
  EXPECT_GE(utc_seconds(now), before);
  EXPECT_LE(utc_seconds(now), after);
  EXPECT_EQ(now.utc_offset_minutes % 15, 0);
}

}  // namespace
}  // namespace host
