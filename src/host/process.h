// Host process services that the program frame calls on: the command tail, standard output,
// the console, the break switch.
#ifndef HOST_PROCESS_H_
#define HOST_PROCESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/local_time.h"

namespace host {

class ProcessSeam;

class Process {
 public:
  // `arguments` are the command-line arguments after the program name; `line_end` ends the lines
  // of the program's own text on the host (RealHost::kLineEnd for the real one).
  Process(ProcessSeam& seam, std::vector<std::string> arguments, std::string_view line_end = "\n");
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The text that the host passes after the program name: the arguments joined by single blanks.
  std::string command_tail() const;

  // Writes one byte to standard output. A failed write is ignored: a closed pipe must not stop
  // the end of a run.
  void write_standard_output(std::uint8_t byte);

  // Writes `text` whole to standard output and closes it, as a program's answer to --help or
  // --version does. Gives the description of the first failure ("No space left on device"),
  // nothing when every byte went out and the close succeeded.
  std::optional<std::string> write_standard_output_and_close(std::string_view text);

  // Writes `text` to standard error; a failure is ignored, as nothing is left to tell it on.
  void write_standard_error(std::string_view text);

  // How the lines of the program's own text end: its lines on standard error and its answers to
  // --help and --version (the fatal report keeps its CR LF on every host).
  std::string_view line_end() const { return line_end_; }

  // Whether handle 0 and handle 1 are the console (a terminal).
  bool standard_input_is_console();
  bool standard_output_is_console();

  // A short pause before the return prompt's key wait.
  void pause_briefly();

  // Waits `milliseconds` before the run goes on.
  void pause(int milliseconds);

  // The local date and time now, with its offset from UTC.
  LocalTime local_time();

  // Discards every key typed ahead on the console, then waits for one key, read without echo.
  void discard_type_ahead_and_wait_for_key();

  // Switches break checking off for the run (the interrupt key is ignored) and back to what it
  // was at the start; also keeps a closed pipe on standard output from ending the process.
  void switch_break_checking_off();
  void restore_break_checking();

 private:
  // Ignores the broken-pipe signal before the run's first write to a standard stream.
  void before_standard_write();

  ProcessSeam& seam_;
  std::vector<std::string> arguments_;
  std::string_view line_end_;
  bool break_saved_ = false;
  bool broken_pipe_to_ignore_ = false;
};

}  // namespace host

#endif  // HOST_PROCESS_H_
