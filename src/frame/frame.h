// The program frame: it starts a program, runs its main routine, and ends it, silently after a
// normal end or with the fatal report after a failure.
#ifndef FRAME_FRAME_H_
#define FRAME_FRAME_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/error_number.h"
#include "host/local_time.h"

namespace host {
class Process;
}

namespace frame {

// Identifies the step that failed: the area of the program's code and the position within it.
// The fatal report shows it as "AAAA:PPPP" in upper-case hexadecimal.
struct Location {
  std::uint16_t area = 0;
  std::uint16_t position = 0;
};

// What fatal() throws to leave the failing step; only the frame catches it (Frame::run, and
// Frame::attempt for the one error it was asked to expect). It deliberately
// derives from nothing, so that no handler for standard exceptions can swallow it.
struct FatalUnwind {
  ErrorNumber number;
  std::string explanation;  // for standard error; empty when the error's message is all there is
  bool points_to_help = false;  // the command line gave the program nothing to work on
};

// What refuse() throws to leave the main routine, caught by Frame::run alone, like FatalUnwind.
struct RefusalUnwind {
  std::string explanation;
};

// The exit status of a command line that is refused, by the program wiring before the run, or by
// the main routine through Frame::refuse.
inline constexpr int kRefusedStatus = 2;

// The line that points an operator who typed a command line that does not work to the usage
// text, without its line end: "Try 'gtbull --help' for more information."
std::string help_hint(std::string_view command_name);

class Frame {
 public:
  // `module_name` is the program's 8-byte module name, such as "GTBULL  "; `command_name` the
  // name that begins each line on standard error, such as "gtbull".
  Frame(host::Process& process, std::string_view module_name, std::string_view command_name = {});
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Start-up, the main routine, then the normal end or the fatal error's end. Returns the exit
  // status: 0 after a normal end, the error number after a fatal error (the last one's when an
  // end-of-run step raised more). A std::bad_alloc that escapes counts as error 7.
  int run(const std::function<void()>& main_routine);

  // The processed command tail: leading blanks skipped, cut at the first CR or NUL, a to z
  // upper-cased, trailing blanks kept.
  std::string command_tail() const;
  // The same as it was typed, before the upper-casing: what the operator is told of it.
  std::string typed_command_tail() const;

  // Appends an operation to the end-of-run steps, which run in the order registered. A step
  // that raises a fatal error must first drop whatever failed: the end sequence then starts again
  // from the first step, and a step that failed every time would never let the run end.
  void register_end_step(std::function<void()> step);

  // Marks the step of the program that is under way; a fatal report shows it as the location.
  // While the end-of-run steps run, the frame marks its own: 0001:0001 after a normal end,
  // 0001:0002 after a fatal error.
  void at(Location location);

  // Ends the program with the error's fatal report. Never returns to its caller.
  [[noreturn]] void fatal(ErrorNumber number);
  // The same, and `explanation` (which file, what was being done and why it failed) for the line
  // that the frame writes to standard error beside every report: the command name, ": " and the
  // explanation, or the error's message where there is none.
  [[noreturn]] void fatal(ErrorNumber number, std::string explanation);
  // The same for a command line that gives the program nothing to work on (gtbull without a
  // configuration): the line on standard error is followed by help_hint's, as after a refused
  // command line.
  [[noreturn]] void fatal_pointing_to_help(ErrorNumber number, std::string explanation);

  // Ends the run as a refused command line ends it, for what only the main routine can know to
  // be wrong with the command line (gtbull's outputs that would overwrite the run's own files):
  // no fatal report, the command's name and `explanation` on standard error, the end-of-run steps
  // as after a normal end, and exit status kRefusedStatus. Never returns to its caller; nothing
  // of the run may have been written before it.
  [[noreturn]] void refuse(std::string explanation);

  // Runs `operation` as an attempt that may be repeated: when it ends with the fatal error
  // `number`, nothing is reported and false comes back, and the caller must put right whatever
  // the operation left open (*explanation, when given, takes the error's explanation). Any other
  // fatal error ends the program as usual. True when the operation returned.
  bool attempt(ErrorNumber number, const std::function<void()>& operation,
               std::string* explanation = nullptr);

  // Runs `operation`; when it ends with a fatal error, nothing is reported and the error comes
  // back, so that the caller may put right what the operation left open and raise it again in
  // its own words. Empty when the operation returned. For end-of-run steps that must say what a
  // failure of theirs leaves behind.
  std::optional<FatalUnwind> caught(const std::function<void()>& operation);

  // Waits `milliseconds` before the run goes on, as before an attempt is repeated.
  void pause(int milliseconds);

  // The local date and time now, with its offset from UTC, as the host's clock tells it.
  host::LocalTime local_time();

  // The error number being handled: 0 while running and during a normal end.
  ErrorNumber error_state() const { return error_state_; }

 private:
  void start_up();
  // Runs the end-of-run steps until they all complete, reporting each fatal error that one of
  // them raises and then starting again from the first. Returns the last error raised, or
  // `error` when none was.
  ErrorNumber run_end_sequence(ErrorNumber error);
  void write_fatal_report(const FatalUnwind& fatal);
  // The command's name and `text`, a line on standard error; with `points_to_help`, the line of
  // help_hint after it.
  void write_error_line(std::string_view text, bool points_to_help);
  void write_text(std::string_view text);
  void show_return_prompt();

  host::Process& process_;
  std::string module_name_;
  std::string command_name_;
  std::vector<std::function<void()>> end_steps_;
  Location location_;
  ErrorNumber error_state_ = ErrorNumber::kNone;
};

}  // namespace frame

#endif  // FRAME_FRAME_H_
