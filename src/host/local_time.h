// A moment as the host's clock tells it: the local date and time of day, and how far local time
// stands from UTC. A plain value, so that what writes a time needs no clock of its own.
#ifndef HOST_LOCAL_TIME_H_
#define HOST_LOCAL_TIME_H_

namespace host {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;  // 0 to 60: a leap second is 60
  // Local time minus UTC, in minutes: 60 for UTC+01:00, -300 for UTC-05:00.
  int utc_offset_minutes = 0;
  bool operator==(const LocalTime&) const = default;
};

}  // namespace host

#endif  // HOST_LOCAL_TIME_H_
