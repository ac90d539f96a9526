// Running a built program as its own process in a chosen working directory, with standard input
// from the null device and standard output and standard error captured.
#ifndef SUPPORT_BINARY_RUN_H_
#define SUPPORT_BINARY_RUN_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/real_host.h"

namespace testing_support {

struct BinaryRun {
  std::string output;  // every byte the program wrote to standard output
  std::string error;   // every byte it wrote to standard error
  int status = -1;     // the exit status; 1000 + the signal number when a signal ended it
};

// The words that start the executable at `program` with `arguments`: the path and the arguments,
// behind the build's launcher where the programs cannot run by themselves (an emulator).
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& arguments);

// Runs the executable at `program` with `arguments` in `directory` and waits for it to end.
// A program that cannot be started gives the status 127.
BinaryRun run_binary(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory);

// A program's own text (its answers to --help and --version, its lines on standard error) as the
// real process writes it on this host, from the text that a run over the fake gives: each line
// end that is not CR LF already the host's.
inline std::string host_lines(std::string_view text) {
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) {
      lines += host::RealHost::kLineEnd;
    } else {
      lines += text[at];
    }
  }
  return lines;
}

// On POSIX: runs the words as they are, without the launcher, the first found on PATH, as for a
// tool of the build machine.
BinaryRun run_command(const std::vector<std::string>& words, const std::string& directory);

}  // namespace testing_support

#endif  // SUPPORT_BINARY_RUN_H_
