/*
 * Serves process input and output on descriptors 0, 1 and 2 through Win32 handles, and answers
 * ENOSYS to the file, attribute and identity calls it does not carry out. A descriptor call first
 * looks up its handle and tests it, then makes the Win32 call and turns the outcome into an errno
 * value, 0 for success. The console calls also need a handle that has a console mode. The one
 * state kept between calls is whether the break-key handler is installed, which the destructor
 * undoes.
 */
#include "host/windows/seam_windows.h"

#include <windows.h>

// The system's random source; it needs windows.h before it.
#include <ntsecapi.h>

#include <cerrno>
#include <limits>

namespace host {

namespace {

// The standard handle of descriptor 0, 1 or 2; null for any other descriptor.
HANDLE standard_handle(int fd) {
  // The handle is looked up anew at each call, so one replaced with SetStdHandle counts from the
  // next call on.
  switch (fd) {
    case 0:
      return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return GetStdHandle(STD_ERROR_HANDLE);
    default:
      return nullptr;
  }
}

// GetStdHandle gives null where the process has no such handle and INVALID_HANDLE_VALUE where it
// fails, so both must be ruled out.
bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// TRUE ends the search for a handler, so the default one, which ends the process, does not run.
// FALSE passes other events, such as the closing of the console, on to it.
BOOL WINAPI ignore_break_keys(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// Shift, Ctrl, Alt and the lock keys alone are no key press to a program waiting for one.
bool is_modifier(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

WindowsSeam::~WindowsSeam() { restore_interrupt(); }

// *fd stays unset: no descriptor beyond the three standard ones comes from here.
int WindowsSeam::open(int, const std::string&, unsigned, std::uint32_t, int*) { return ENOSYS; }

int WindowsSeam::close(int fd) {
  const HANDLE handle = standard_handle(fd);
  if (!usable(handle)) return EBADF;
  return CloseHandle(handle) ? 0 : EIO;
}

int WindowsSeam::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  *got = 0;
  const HANDLE handle = standard_handle(fd);
  if (!usable(handle)) return EBADF;
  DWORD transferred = 0;
  if (!ReadFile(handle, buffer, static_cast<DWORD>(size), &transferred, nullptr)) {
    // A pipe whose writer has closed it is the end of the input, not an error: the result is 0
    // with *got still 0.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : EIO;
  }
  *got = transferred;
  return 0;
}

int WindowsSeam::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  *written = 0;
  const HANDLE handle = standard_handle(fd);
  if (!usable(handle)) return EBADF;
  DWORD transferred = 0;
  if (!WriteFile(handle, data, static_cast<DWORD>(size), &transferred, nullptr)) {
    switch (GetLastError()) {
      // Both codes mean that the pipe's reader has gone or is going.
      case ERROR_BROKEN_PIPE:
      case ERROR_NO_DATA:
        return EPIPE;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
      default:
        return EIO;
    }
  }
  *written = transferred;
  return 0;
}

int WindowsSeam::truncate(int, std::uint64_t) { return ENOSYS; }

int WindowsSeam::fsync(int fd) {
  const HANDLE handle = standard_handle(fd);
  if (!usable(handle)) return EBADF;
  // A console handle cannot be flushed and ends up here as EINVAL, the POSIX answer for a
  // descriptor that does not support syncing.
  return FlushFileBuffers(handle) ? 0 : EINVAL;
}

// Sets only the type and leaves the other fields of *status as the caller had them.
int WindowsSeam::fstat(int fd, FileStatus* status) {
  const HANDLE handle = standard_handle(fd);
  if (!usable(handle)) return EBADF;
  switch (GetFileType(handle)) {
    // The NUL device is of this type too, so a character device need not be a console; isatty()
    // tells them apart.
    case FILE_TYPE_CHAR:
      status->type = FileType::kCharacterDevice;
      break;
    case FILE_TYPE_DISK:
      status->type = FileType::kRegular;
      break;
    // Pipes land here.
    default:
      status->type = FileType::kOther;
      break;
  }
  return 0;
}

int WindowsSeam::lstat(int, const std::string&, FileStatus*) { return ENOSYS; }
int WindowsSeam::read_link(int, const std::string&, std::string*) { return ENOSYS; }
int WindowsSeam::list_directory(int, const std::string&, std::vector<std::string>*) {
  return ENOSYS;
}
int WindowsSeam::rename(int, const std::string&, int, const std::string&) { return ENOSYS; }
int WindowsSeam::rename_without_replacing(int, const std::string&, int, const std::string&) {
  return ENOSYS;
}
int WindowsSeam::exchange(int, const std::string&, int, const std::string&) { return ENOSYS; }
int WindowsSeam::unlink(int, const std::string&) { return ENOSYS; }
int WindowsSeam::removal_refused(int, bool*) { return ENOSYS; }
int WindowsSeam::write_at(int, const void*, std::size_t, std::uint64_t, std::size_t*) {
  return ENOSYS;
}
int WindowsSeam::reserve(int, std::uint64_t) { return ENOSYS; }
int WindowsSeam::fchown(int, std::uint32_t, std::uint32_t) { return ENOSYS; }
int WindowsSeam::fchmod(int, std::uint32_t) { return ENOSYS; }
int WindowsSeam::getcwd(std::string*) { return ENOSYS; }
int WindowsSeam::set_blocking(int) { return ENOSYS; }
int WindowsSeam::duplicate(int, int*) { return ENOSYS; }
int WindowsSeam::link_unnamed(int, int, const std::string&) { return ENOSYS; }
int WindowsSeam::lock(int) { return ENOSYS; }
int WindowsSeam::list_attributes(int, std::vector<std::string>*) { return ENOSYS; }
int WindowsSeam::get_attribute(int, const std::string&, std::string*) { return ENOSYS; }
int WindowsSeam::set_attribute(int, const std::string&, const std::string&) { return ENOSYS; }
int WindowsSeam::remove_attribute(int, const std::string&) { return ENOSYS; }
int WindowsSeam::random_bytes(void* buffer, std::size_t size) {
  // The cast below would cut a larger size: 2^32 + 16 would become 16, and the rest of the buffer
  // would stay unfilled under a result of success.
  if (size > std::numeric_limits<ULONG>::max()) return EINVAL;
  return RtlGenRandom(buffer, static_cast<ULONG>(size)) ? 0 : EIO;
}
int WindowsSeam::user_groups(std::uint32_t, std::uint32_t*, std::vector<std::uint32_t>*) {
  return ENOSYS;
}
int WindowsSeam::switch_identity(std::uint32_t, std::uint32_t, const std::vector<std::uint32_t>&) {
  return ENOSYS;
}

bool WindowsSeam::isatty(int fd) {
  DWORD mode = 0;
  const HANDLE handle = standard_handle(fd);
  // GetConsoleMode succeeds only on a console handle, so its success is the test and the mode
  // itself is not used.
  return usable(handle) && GetConsoleMode(handle, &mode) != 0;
}

int WindowsSeam::flush_terminal_input(int fd) {
  const HANDLE handle = standard_handle(fd);
  if (!usable(handle)) return EBADF;
  return FlushConsoleInputBuffer(handle) ? 0 : ENOTTY;
}

// Reports only that a key came, not which one. Input that is not a console gives ENOTTY before any
// mode is changed.
int WindowsSeam::read_key_without_echo(int fd) {
  const HANDLE handle = standard_handle(fd);
  DWORD mode = 0;
  if (!usable(handle) || !GetConsoleMode(handle, &mode)) return ENOTTY;
  // Without processed input Ctrl-C arrives as a key like any other instead of as a break.
  SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
  int error = 0;
  for (;;) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(handle, &record, 1, &read)) {
      error = EIO;
      break;
    }
    // Each record read is taken off the queue, so releases, modifiers and mouse or window events
    // are dropped while waiting. With Shift+A, the press of Shift is skipped and the press of A
    // ends the wait.
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !is_modifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  // The loop is left by break even on an error, so that the saved mode is put back on both ways
  // out.
  SetConsoleMode(handle, mode);
  return error;
}

void WindowsSeam::sleep_milliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void WindowsSeam::ignore_interrupt() {
  if (interrupt_ignored_) return;
  // The flag is set only if the handler was really installed, so restore_interrupt() removes no
  // handler that was not added, and repeated calls add it only once.
  interrupt_ignored_ = SetConsoleCtrlHandler(ignore_break_keys, TRUE) != 0;
}

void WindowsSeam::restore_interrupt() {
  if (!interrupt_ignored_) return;
  SetConsoleCtrlHandler(ignore_break_keys, FALSE);
  interrupt_ignored_ = false;
}

}  // namespace host
