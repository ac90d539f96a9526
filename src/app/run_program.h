// A program's whole run: the host services over the real system (or given seams, for tests),
// the frame, the channel table, and the main routine inside the frame. The command line is read
// first (app/command_line.h): "--help" and "--version" print their text and end the run before
// anything else happens, and a refused option or operand ends it with exit status 2.
#ifndef APP_RUN_PROGRAM_H_
#define APP_RUN_PROGRAM_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "frame/steps.h"

namespace frame {
class Frame;
}
namespace host {
class FileSystemSeam;
class ProcessSeam;
}  // namespace host
namespace textio {
class Channels;
}

namespace app {

// Runs with the options and their values as the command line gave them.
using MainRoutine = std::function<void(textio::Channels& channels, frame::Frame& frame,
                                       const CommandLine& command_line)>;

struct ProgramInfo {
  std::string_view name;         // the command's name, such as "gtbull"
  std::string_view module_name;  // the 8-byte module name of the fatal report, blank-padded
  std::string (*help)();         // the text printed for "--help", made when it is asked for
  MainRoutine main_routine;
  CommandLineRules command_line;  // the options with values and the operands it takes
  // Its table of failures (its steps.h): the locations of its own steps and the error numbers
  // that its runs can end with. Every run shares app::kStartSteps and frame::kEndSteps besides.
  std::span<const frame::StepRow> steps;
  std::span<const frame::StatusRow> statuses;
};

// Returns the process's exit status. Over given seams the files have the POSIX host's services
// (host::PosixFiles) and the program's own lines end with LF, as on POSIX; over the real host,
// they are the host's own and end as its lines do (host::RealHost::kLineEnd).
int run_program(int argc, char** argv, const ProgramInfo& program);
int run_program(host::FileSystemSeam& file_system, host::ProcessSeam& process,
                std::vector<std::string> arguments, const ProgramInfo& program);

}  // namespace app

#endif  // APP_RUN_PROGRAM_H_
