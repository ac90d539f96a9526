#include "host/posix/process_seam_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace host {
namespace {

void (*interrupt_handler())(int) {
  struct sigaction current {};
  sigaction(SIGINT, nullptr, &current);
  return current.sa_handler;
}

TEST(PosixProcessSeamTest, IgnoresTheInterruptAndGivesBackItsHandling) {
  // The runner may have started us with the interrupt ignored; start from the default.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  struct sigaction runner_action {};
  ASSERT_EQ(sigaction(SIGINT, &default_action, &runner_action), 0);
  PosixProcessSeam seam;
  seam.ignore_interrupt();
  EXPECT_EQ(interrupt_handler(), SIG_IGN);
  seam.ignore_interrupt();  // a second call keeps the first saved handling
  seam.restore_interrupt();
  EXPECT_EQ(interrupt_handler(), SIG_DFL);
  sigaction(SIGINT, &runner_action, nullptr);
}

TEST(PosixProcessSeamTest, PipeIsNoTerminal) {
  PosixProcessSeam seam;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int saved_input = dup(STDIN_FILENO);
  ASSERT_GE(saved_input, 0);
  ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
  EXPECT_FALSE(seam.is_terminal(kStandardInput));
  EXPECT_NE(seam.flush_terminal_input(kStandardInput), 0);
  dup2(saved_input, STDIN_FILENO);
  close(saved_input);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace host
