// The process seam over Windows: the standard handles, the console and the break keys.
#ifndef HOST_WINDOWS_PROCESS_SEAM_WINDOWS_H_
#define HOST_WINDOWS_PROCESS_SEAM_WINDOWS_H_

#include <cstddef>

#include "host/process_seam.h"

namespace host {

class WindowsProcessSeam : public ProcessSeam {
 public:
  WindowsProcessSeam() = default;
  ~WindowsProcessSeam() override;
  WindowsProcessSeam(const WindowsProcessSeam&) = delete;
  WindowsProcessSeam& operator=(const WindowsProcessSeam&) = delete;

  int write_standard(StandardStream stream, const void* data, std::size_t size,
                     std::size_t* written) override;
  int close_standard(StandardStream stream) override;
  // A standard handle is a terminal when it is a console handle.
  bool is_terminal(StandardStream stream) override;
  int flush_terminal_input(StandardStream stream) override;
  // Waits for one key press on the console, Ctrl-C included (console input never echoes what it
  // reads), then restores the console's input mode.
  int read_key_without_echo(StandardStream stream) override;
  void sleep_milliseconds(int milliseconds) override;
  LocalTime local_time() override;  // clock_windows.cc
  // A console control handler that ignores Ctrl-C and Ctrl-Break while it is installed.
  void ignore_interrupt() override;
  void restore_interrupt() override;
  // Windows has no broken-pipe signal: a write to a closed pipe simply fails.
  void ignore_broken_pipe() override {}

 private:
  bool interrupt_ignored_ = false;
};

}  // namespace host

#endif  // HOST_WINDOWS_PROCESS_SEAM_WINDOWS_H_
