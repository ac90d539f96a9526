// The process seam over the real POSIX system: the standard streams are descriptors 0, 1 and 2,
// the terminal is theirs, the signals are SIGINT and SIGPIPE.
#ifndef HOST_POSIX_PROCESS_SEAM_POSIX_H_
#define HOST_POSIX_PROCESS_SEAM_POSIX_H_

#include <cstddef>
#include <memory>

#include "host/process_seam.h"

namespace host {

class PosixProcessSeam : public ProcessSeam {
 public:
  PosixProcessSeam();
  ~PosixProcessSeam() override;
  PosixProcessSeam(const PosixProcessSeam&) = delete;
  PosixProcessSeam& operator=(const PosixProcessSeam&) = delete;

  int write_standard(StandardStream stream, const void* data, std::size_t size,
                     std::size_t* written) override;
  // A close that the system interrupts counts as done, as the file system seam's does.
  int close_standard(StandardStream stream) override;
  bool is_terminal(StandardStream stream) override;
  int flush_terminal_input(StandardStream stream) override;
  int read_key_without_echo(StandardStream stream) override;
  void sleep_milliseconds(int milliseconds) override;
  LocalTime local_time() override;  // clock_posix.cc
  void ignore_interrupt() override;
  void restore_interrupt() override;
  void ignore_broken_pipe() override;

 private:
  // The SIGINT action saved by ignore_interrupt (a struct sigaction, kept out of this header).
  struct SavedInterrupt;
  std::unique_ptr<SavedInterrupt> saved_interrupt_;
};

}  // namespace host

#endif  // HOST_POSIX_PROCESS_SEAM_POSIX_H_
