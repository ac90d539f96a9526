/*
 * Sleeps with nanosleep, which hands back the unslept time, so an interrupted sleep resumes with
 * the rest.
 */
#include "host/posix/system_call_posix.h"

#include <ctime>

namespace host {

void sleep_for_milliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 gives 1 second and 500000000 nanoseconds.
  timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

}  // namespace host
