/*
 * Carries out the process seam with direct system calls on the standard descriptors. Writing,
 * closing and reading a key report 0 or the errno. Terminal settings are changed and put back
 * within one call, whereas the SIGINT handling saved by ignore_interrupt stays in the object until
 * restore_interrupt takes it.
 */
#include "host/posix/process_seam_posix.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/posix/system_call_posix.h"

namespace host {

struct PosixProcessSeam::SavedInterrupt {
  struct sigaction action {};
};

PosixProcessSeam::PosixProcessSeam() = default;
// Defined here, where SavedInterrupt is complete, as unique_ptr needs to delete it.
PosixProcessSeam::~PosixProcessSeam() = default;

int PosixProcessSeam::write_standard(StandardStream stream, const void* data, std::size_t size,
                                     std::size_t* written) {
  const ssize_t result = uninterrupted([&] { return ::write(stream, data, size); });
  // A short write is a success: 4 of 10 bytes taken gives 0 with *written 4. On failure *written
  // is left alone.
  if (result < 0) return errno;
  *written = static_cast<std::size_t>(result);
  return 0;
}

int PosixProcessSeam::close_standard(StandardStream stream) {
  if (::close(stream) == 0 || errno == EINTR) return 0;
  return errno;
}

bool PosixProcessSeam::is_terminal(StandardStream fd) {
  for (;;) {
    // Cleared first, so that an old EINTR cannot keep the loop going.
    errno = 0;
    if (::isatty(fd) == 1) return true;
    if (errno != EINTR) return false;
  }
}

int PosixProcessSeam::flush_terminal_input(StandardStream fd) {
  return outcome(uninterrupted([&] { return ::tcflush(fd, TCIFLUSH); }));
}

int PosixProcessSeam::read_key_without_echo(StandardStream fd) {
  termios saved{};
  if (uninterrupted([&] { return ::tcgetattr(fd, &saved); }) != 0) return errno;
  termios quiet = saved;
  // With the signal keys off, the interrupt key is a key like any other: break checking is off
  // during the run anyway, and the prompt asks for any key.
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  // The read waits for one byte, with no time limit.
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  if (uninterrupted([&] { return ::tcsetattr(fd, TCSANOW, &quiet); }) != 0) return errno;
  unsigned char key = 0;
  const ssize_t result = uninterrupted([&] { return ::read(fd, &key, 1); });
  // Taken before the settings are put back, which may overwrite errno. End of input also gives 0.
  const int error = result < 0 ? errno : 0;
  uninterrupted([&] { return ::tcsetattr(fd, TCSANOW, &saved); });
  return error;
}

void PosixProcessSeam::sleep_milliseconds(int milliseconds) {
  sleep_for_milliseconds(milliseconds);
}

void PosixProcessSeam::ignore_interrupt() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  auto saved = std::make_unique<SavedInterrupt>();
  // Nothing is stored on failure, so restore_interrupt then changes nothing.
  if (::sigaction(SIGINT, &ignore, &saved->action) != 0) return;
  // A second call keeps the handling from before the first one.
  if (!saved_interrupt_) saved_interrupt_ = std::move(saved);
}

void PosixProcessSeam::restore_interrupt() {
  if (!saved_interrupt_) return;
  ::sigaction(SIGINT, &saved_interrupt_->action, nullptr);
  // Emptied so that the next ignore_interrupt saves the handling afresh.
  saved_interrupt_.reset();
}

void PosixProcessSeam::ignore_broken_pipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace host
