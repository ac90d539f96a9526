// The seam under the process services: the standard streams, the terminal, pauses, the clock and
// the signals, as thin calls that decide nothing. The calls that can fail return 0 or the errno
// value of their failure and are never left interrupted (EINTR), as the file system seam's are.
// PosixProcessSeam (posix/process_seam_posix.h) and WindowsProcessSeam
// (windows/process_seam_windows.h) are the real systems'; the fake (tests/fake/fake_seam.h)
// records what a test's run did with them.
#ifndef HOST_PROCESS_SEAM_H_
#define HOST_PROCESS_SEAM_H_

#include <cstddef>

#include "host/local_time.h"

namespace host {

// The standard streams, by their POSIX numbers.
enum StandardStream : int { kStandardInput = 0, kStandardOutput = 1, kStandardError = 2 };

class ProcessSeam {
 public:
  virtual ~ProcessSeam() = default;

  // Writes up to `size` bytes to the stream; *written says how many went.
  virtual int write_standard(StandardStream stream, const void* data, std::size_t size,
                             std::size_t* written) = 0;
  virtual int close_standard(StandardStream stream) = 0;

  // Whether the stream is a terminal (on Windows, the console).
  virtual bool is_terminal(StandardStream stream) = 0;
  // Discards input typed ahead on the terminal of `stream`.
  virtual int flush_terminal_input(StandardStream stream) = 0;
  // Reads one key from the terminal of `stream` with canonical mode, echo and the signal keys off
  // (so the interrupt key is read as a key), then restores the terminal as it was.
  virtual int read_key_without_echo(StandardStream stream) = 0;

  virtual void sleep_milliseconds(int milliseconds) = 0;
  // The clock: the local date and time now, with the offset of local time from UTC. Where the
  // system cannot tell local time, UTC with the offset 0.
  virtual LocalTime local_time() = 0;
  // Ignores the interrupt signal from now on, or gives it back the handling it had before.
  virtual void ignore_interrupt() = 0;
  virtual void restore_interrupt() = 0;
  // Keeps a write to a closed pipe from ending the process: the write fails instead.
  virtual void ignore_broken_pipe() = 0;
};

}  // namespace host

#endif  // HOST_PROCESS_SEAM_H_
