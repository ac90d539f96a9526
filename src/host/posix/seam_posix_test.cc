#include "host/posix/seam_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"

namespace host {
namespace {

void (*interrupt_handler())(int) {
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  return current.sa_handler;
}

TEST(PosixSeamTest, IgnoresTheInterruptAndGivesBackItsHandling) {
  // The runner may have started us with the interrupt ignored; start from the default.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  struct sigaction runner_action {};
  ASSERT_EQ(sigaction(SIGINT, &default_action, &runner_action), 0);
  PosixSeam seam;
  seam.ignore_interrupt();
  EXPECT_EQ(interrupt_handler(), SIG_IGN);
  seam.ignore_interrupt();  // a second call keeps the first saved handling
  seam.restore_interrupt();
  EXPECT_EQ(interrupt_handler(), SIG_DFL);
  sigaction(SIGINT, &runner_action, nullptr);
}

TEST(PosixSeamTest, PipeIsNoTerminal) {
  PosixSeam seam;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(seam.isatty(ends[0]));
  EXPECT_NE(seam.flush_terminal_input(ends[0]), 0);
  close(ends[0]);
  close(ends[1]);
}

// The name given through /proc holds every digit of the descriptor.
TEST(PosixSeamTest, NamesAnUnnamedFileOfAnyDescriptorNumber) {
  const testing_support::ScratchDir dir;
  PosixSeam seam;
  int unnamed = -1;
  ASSERT_EQ(seam.open(kWorkingDirectory, dir.path(), kOpenWrite | kOpenUnnamed, 0600, &unnamed), 0);
  std::size_t count = 0;
  ASSERT_EQ(seam.write(unnamed, "new", 3, &count), 0);
  for (const int wanted : {10, 123, 1000}) {
    const int fd = fcntl(unnamed, F_DUPFD_CLOEXEC, wanted);
    ASSERT_GE(fd, wanted);
    const std::string name = "named" + std::to_string(wanted);
    EXPECT_EQ(seam.link_unnamed(fd, kWorkingDirectory, dir.file(name)), 0) << fd;
    EXPECT_EQ(dir.read(name), "new") << fd;
    close(fd);
  }
  close(unnamed);
}

}  // namespace
}  // namespace host
