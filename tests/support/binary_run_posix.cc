#include "support/binary_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

// The words that start a built program before its own path, where the build's programs cannot
// run by themselves (an emulator of their processor or system); none where they can.
#ifndef GT_PROGRAM_LAUNCHER
#define GT_PROGRAM_LAUNCHER
#endif

namespace testing_support {

namespace {

constexpr int kCannotStart = 127;

[[noreturn]] void run_child(char* const* argv, const std::string& directory, int output,
                            int error) {
  if (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(error, STDERR_FILENO) < 0) {
    ::_exit(kCannotStart);
  }
  ::close(output);
  ::close(error);
  const int null_input = ::open("/dev/null", O_RDONLY);
  if (null_input < 0 || ::dup2(null_input, STDIN_FILENO) < 0) ::_exit(kCannotStart);
  ::close(null_input);
  if (::chdir(directory.c_str()) != 0) ::_exit(kCannotStart);
  ::execvp(argv[0], argv);
  ::_exit(kCannotStart);
}

}  // namespace

std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> words{GT_PROGRAM_LAUNCHER};
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

BinaryRun run_binary(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& directory) {
  return run_command(command_line(program, arguments), directory);
}

BinaryRun run_command(const std::vector<std::string>& command, const std::string& directory) {
  // Built before the fork, so that the child only calls the system.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  // Standard error goes to a file, read once the program has ended: two pipes read one after the
  // other could fill the second.
  std::FILE* const error_file = std::tmpfile();
  if (error_file == nullptr) throw std::runtime_error("tmpfile failed");
  const int error_fd = ::fileno(error_file);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(pipe_ends[0]);
    run_child(argv.data(), directory, pipe_ends[1], error_fd);
  }
  ::close(pipe_ends[1]);

  BinaryRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  std::rewind(error_file);
  for (int byte; (byte = std::fgetc(error_file)) != EOF;) run.error += static_cast<char>(byte);
  std::fclose(error_file);
  return run;
}

}  // namespace testing_support
