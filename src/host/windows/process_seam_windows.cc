/*
 * Puts standard-handle and console operations behind errno-style results, where 0 means success.
 * Each stream call looks its handle up afresh and turns away an unusable one before working on it.
 * The only state kept between calls is whether the break-key handler is installed, and the
 * destructor takes that handler out again.
 */
#include "host/windows/process_seam_windows.h"

#include <windows.h>

#include <cerrno>

namespace host {

namespace {

HANDLE standard_handle(StandardStream stream) {
  switch (stream) {
    case kStandardInput:
      return GetStdHandle(STD_INPUT_HANDLE);
    case kStandardOutput:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case kStandardError:
      return GetStdHandle(STD_ERROR_HANDLE);
  }
  return nullptr;
}

// GetStdHandle gives null when the process has no such handle and INVALID_HANDLE_VALUE when the
// lookup itself fails.
bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// TRUE ends the handling, so the default handler does not end the process; other events, such as
// the console's closing, go on to the next handler.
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

WindowsProcessSeam::~WindowsProcessSeam() { restore_interrupt(); }

int WindowsProcessSeam::close_standard(StandardStream stream) {
  const HANDLE handle = standard_handle(stream);
  if (!usable(handle)) return EBADF;
  return CloseHandle(handle) ? 0 : EIO;
}

int WindowsProcessSeam::write_standard(StandardStream stream, const void* data, std::size_t size,
                                       std::size_t* written) {
  *written = 0;
  const HANDLE handle = standard_handle(stream);
  if (!usable(handle)) return EBADF;
  DWORD transferred = 0;
  if (!WriteFile(handle, data, static_cast<DWORD>(size), &transferred, nullptr)) {
    switch (GetLastError()) {
      // Both errors mean that the pipe's other end is closed or closing.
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

bool WindowsProcessSeam::is_terminal(StandardStream stream) {
  DWORD mode = 0;
  const HANDLE handle = standard_handle(stream);
  return usable(handle) && GetConsoleMode(handle, &mode) != 0;
}

int WindowsProcessSeam::flush_terminal_input(StandardStream stream) {
  const HANDLE handle = standard_handle(stream);
  if (!usable(handle)) return EBADF;
  return FlushConsoleInputBuffer(handle) ? 0 : ENOTTY;
}

int WindowsProcessSeam::read_key_without_echo(StandardStream stream) {
  const HANDLE handle = standard_handle(stream);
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
    // Key releases and mouse, focus or resize records are read and dropped. For Shift+A the Shift
    // record is skipped and the A record ends the wait.
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !is_modifier(record.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  // A failed read also breaks out to here, so the saved mode is put back either way.
  SetConsoleMode(handle, mode);
  return error;
}

void WindowsProcessSeam::sleep_milliseconds(int milliseconds) {
  Sleep(static_cast<DWORD>(milliseconds));
}

void WindowsProcessSeam::ignore_interrupt() {
  // Windows keeps a handler once for each time it is added, so a second installation would outlast
  // the single removal in restore_interrupt.
  if (interrupt_ignored_) return;
  interrupt_ignored_ = SetConsoleCtrlHandler(ignore_break_keys, TRUE) != 0;
}

void WindowsProcessSeam::restore_interrupt() {
  if (!interrupt_ignored_) return;
  SetConsoleCtrlHandler(ignore_break_keys, FALSE);
  interrupt_ignored_ = false;
}

}  // namespace host
