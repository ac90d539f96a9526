// The program frame in real processes: a forked child runs a frame over the real system with a
// main routine that fails, and the parent watches its standard output and its exit status.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "frame/frame.h"
#include "host/posix/process_seam_posix.h"
#include "host/process.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using frame::ErrorNumber;

constexpr auto kPatience = 10s;  // bounds every wait, so a hanging child fails the test
constexpr std::string_view kFileNotFoundReport =
    "\r\nFile not found in module GTBULL   at address 0002:0005\r\n";
constexpr std::string_view kPromptLine = "\r\nHit any key to return to system";
// What standard error is told beside the report, on the console too.
constexpr std::string_view kFileNotFoundLine = "gtbull: File not found\n";

// In the child: runs a frame whose main routine fails with `error` (none: returns normally) and
// ends the process with the frame's exit status. `end_step_marker`, when given, is a file that
// an end step creates, to show that the end steps ran.
[[noreturn]] void run_child_frame(ErrorNumber error, const std::string& end_step_marker = {}) {
  host::PosixProcessSeam seam;
  host::Process process(seam, {});
  frame::Frame program(process, "GTBULL  ", "gtbull");
  if (!end_step_marker.empty()) {
    program.register_end_step([&] {
      const int fd = ::open(end_step_marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::close(fd);
    });
  }
  const int status = program.run([&] {
    program.at({0x0002, 0x0005});
    if (error != ErrorNumber::kNone) program.fatal(error);
  });
  ::_exit(status);
}

void redirect(const char* path, int flags, int target) {
  const int fd = ::open(path, flags, 0644);
  if (fd < 0) ::_exit(250);
  ::dup2(fd, target);
  ::close(fd);
}

// The child's exit status once it has ended, or nothing if it is still running at `deadline`.
std::optional<int> exit_status_by(pid_t child, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    if (ended < 0 || Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

// Ends a child that outlived its test, so that a failure does not leave it behind.
void reap(pid_t child) {
  if (!exit_status_by(child, Clock::now())) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

// Reads from `fd` into `got` until it holds `wanted`, the end of the data, or the deadline.
// A pseudo-terminal's master reports the end with EIO once the child has closed the slave.
void read_until(int fd, std::string& got, std::string_view wanted, Clock::time_point deadline) {
  while (wanted.empty() || got.find(wanted) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

// Keeps the pty's output bytes as written (no LF to CR LF), leaving input as a console has it.
void keep_output_bytes(int fd) {
  termios settings{};
  ::tcgetattr(fd, &settings);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ::tcsetattr(fd, TCSANOW, &settings);
}

struct PipeCase {
  ErrorNumber error;
  std::string_view output;
  int status;
};

TEST(FrameProcess, ReportGoesToRedirectedStandardOutputAndTheStatusCarriesTheError) {
  const PipeCase cases[] = {
      {ErrorNumber::kFileNotFound, kFileNotFoundReport, 53},
      {ErrorNumber::kNone, "", 0},
  };
  for (const PipeCase& c : cases) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      ::dup2(pipe_ends[1], 1);
      ::close(pipe_ends[1]);
      redirect("/dev/null", O_RDONLY, 0);
      run_child_frame(c.error);
    }
    ::close(pipe_ends[1]);
    const auto deadline = Clock::now() + kPatience;
    std::string got;
    read_until(pipe_ends[0], got, {}, deadline);
    ::close(pipe_ends[0]);
    EXPECT_EQ(got, c.output);
    EXPECT_EQ(exit_status_by(child, deadline), c.status);
    reap(child);
  }
}

TEST(FrameProcess, AClosedPipeOnStandardOutputDoesNotStopTheEndSteps) {
  testing_support::ScratchDir scratch;
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_ends[0]);  // no reader is left: every write of the report fails
    ::dup2(pipe_ends[1], 1);
    ::close(pipe_ends[1]);
    redirect("/dev/null", O_RDONLY, 0);
    run_child_frame(ErrorNumber::kDiskFull, scratch.file("closed"));
  }
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  EXPECT_EQ(exit_status_by(child, Clock::now() + kPatience), 61);
  EXPECT_TRUE(scratch.exists("closed"));
  reap(child);
}

TEST(FrameProcess, OnTheConsoleThePromptWaitsForOneKey) {
  // Any key ends the wait, the interrupt key (Ctrl-C) included: it is read with the signal keys
  // off, so the terminal does not turn it into an (ignored) signal.
  for (const std::string_view key : {"k", "\x03"}) {
    SCOPED_TRACE(key == "k" ? "an ordinary key" : "Ctrl-C");
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      keep_output_bytes(0);
      run_child_frame(ErrorNumber::kFileNotFound);
    }
    const auto deadline = Clock::now() + kPatience;
    std::string got;
    read_until(master, got, kPromptLine, deadline);
    ASSERT_EQ(got, std::string(kFileNotFoundReport) + std::string(kFileNotFoundLine) +
                       std::string(kPromptLine));

    // Past the pause and the discarding of type-ahead, the child is waiting for the key; the
    // interrupt signal does not end it either.
    std::this_thread::sleep_for(600ms);
    ::kill(child, SIGINT);
    EXPECT_FALSE(exit_status_by(child, Clock::now() + 200ms)) << "ended without a key";

    // A key sent before the child discarded type-ahead is lost; send another until it ends.
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
      ASSERT_EQ(::write(master, key.data(), key.size()), static_cast<ssize_t>(key.size()));
      status = exit_status_by(child, Clock::now() + 1s);
    }
    read_until(master, got, {}, deadline);
    ::close(master);
    EXPECT_EQ(status, 53);
    EXPECT_EQ(got, std::string(kFileNotFoundReport) + std::string(kFileNotFoundLine) +
                       std::string(kPromptLine) + "\r\n")
        << "the key is not echoed";
    reap(child);
  }
}

struct RedirectedCase {
  const char* what;
  bool redirect_output;  // standard output to a file; otherwise standard input from /dev/null
};

TEST(FrameProcess, NoPromptAndNoWaitUnlessBothHandlesAreTheConsole) {
  const RedirectedCase cases[] = {
      {"standard output to a file", true},
      {"standard input from the null device", false},
  };
  for (const RedirectedCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchDir scratch;
    const std::string output_file = scratch.file("out");
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      keep_output_bytes(0);
      if (c.redirect_output) {
        redirect(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1);
      } else {
        redirect("/dev/null", O_RDONLY, 0);
      }
      run_child_frame(ErrorNumber::kFileNotFound);
    }
    // No key is ever sent: a child that waited for one would outlast the deadline.
    const auto deadline = Clock::now() + kPatience;
    EXPECT_EQ(exit_status_by(child, deadline), 53);
    std::string console;
    read_until(master, console, {}, deadline);
    ::close(master);
    if (c.redirect_output) {
      EXPECT_EQ(console, kFileNotFoundLine);
      EXPECT_EQ(scratch.read("out"), kFileNotFoundReport);
    } else {
      EXPECT_EQ(console, std::string(kFileNotFoundReport) + std::string(kFileNotFoundLine));
    }
    reap(child);
  }
}

}  // namespace
