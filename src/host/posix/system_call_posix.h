// How the POSIX seams make a system call: again while the system interrupts it, and its failure
// as the errno it set.
#ifndef HOST_POSIX_SYSTEM_CALL_POSIX_H_
#define HOST_POSIX_SYSTEM_CALL_POSIX_H_

#include <cerrno>

namespace host {

// The result of `call`, made again for as long as the system interrupts it.
template <typename Call>
auto uninterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// 0, or the errno of a call that returned -1.
inline int outcome(int result) { return result == 0 ? 0 : errno; }

// Sleeps the whole of `milliseconds`, however often a signal wakes the process.
void sleep_for_milliseconds(int milliseconds);

}  // namespace host

#endif  // HOST_POSIX_SYSTEM_CALL_POSIX_H_
