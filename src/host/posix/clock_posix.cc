// The clock of the POSIX process seam.
#include <time.h>

#include "host/posix/process_seam_posix.h"

namespace host {

namespace {

LocalTime from_broken_down(const struct tm& parts, long offset_seconds) {
  LocalTime time;
  time.year = parts.tm_year + 1900;
  time.month = parts.tm_mon + 1;
  time.day = parts.tm_mday;
  time.hour = parts.tm_hour;
  time.minute = parts.tm_min;
  time.second = parts.tm_sec;
  time.utc_offset_minutes = static_cast<int>(offset_seconds / 60);
  return time;
}

}  // namespace

LocalTime PosixProcessSeam::local_time() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm parts {};
  // The local time as TZ or /etc/localtime gives it; tm_gmtoff is its offset at that moment,
  // summer time included.
  if (::localtime_r(&now.tv_sec, &parts) != nullptr)
    return from_broken_down(parts, parts.tm_gmtoff);
  if (::gmtime_r(&now.tv_sec, &parts) != nullptr) return from_broken_down(parts, 0);
  return LocalTime{};
}

}  // namespace host
