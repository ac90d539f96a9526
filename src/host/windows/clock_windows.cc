// The clock of the Windows process seam.
#include <windows.h>

#include <cstdint>

#include "host/windows/process_seam_windows.h"

namespace host {

namespace {

std::int64_t ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

LocalTime from_system_time(const SYSTEMTIME& parts, int offset_minutes) {
  LocalTime time;
  time.year = parts.wYear;
  time.month = parts.wMonth;
  time.day = parts.wDay;
  time.hour = parts.wHour;
  time.minute = parts.wMinute;
  time.second = parts.wSecond;
  time.utc_offset_minutes = offset_minutes;
  return time;
}

}  // namespace

LocalTime WindowsProcessSeam::local_time() {
  FILETIME now_utc{};
  GetSystemTimeAsFileTime(&now_utc);
  SYSTEMTIME utc{};
  if (!FileTimeToSystemTime(&now_utc, &utc)) return LocalTime{};
  // The local time in the time zone of the system at this moment, summer time included; its
  // offset is how far it stands from UTC.
  // Both are compared as the same milliseconds of the same moment.
  SYSTEMTIME local{};
  FILETIME utc_time{};
  FILETIME local_time{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) ||
      !SystemTimeToFileTime(&utc, &utc_time) || !SystemTimeToFileTime(&local, &local_time)) {
    return from_system_time(utc, 0);
  }
  constexpr std::int64_t kTicksPerMinute = 60LL * 10'000'000;
  const std::int64_t offset = (ticks(local_time) - ticks(utc_time)) / kTicksPerMinute;
  return from_system_time(local, static_cast<int>(offset));
}

}  // namespace host
