/*
 * Turns Win32 error codes into two things: a host error class that callers can act on, and a line
 * of text that a person can read. The two functions share no state and do not call each other. The
 * class comes from a switch on the code, with the failure's context consulted only where one code
 * can mean two things. The text comes from the system's message table, is trimmed and then
 * converted from UTF-16 to the console's code page.
 */
#include "host/windows/error_mapping_windows.h"

#include <windows.h>

namespace host {

namespace {

// Not in every toolchain's headers.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

}  // namespace

// Reads only directory_component and character_device from the context; the step makes no
// difference here. Each code belongs to one group, since a duplicate case label would not compile.
HostError host_error_from_win32(std::uint32_t error, FailureContext context) {
  switch (error) {
    case ERROR_SUCCESS:
      return HostError::kNone;
    // The same code is reported for a missing file and a missing folder, so the caller says which
    // component it was looking up. With directory_component set, the result is kPathNotFound
    // instead of kFileNotFound.
    case ERROR_FILE_NOT_FOUND:
      return context.directory_component ? HostError::kPathNotFound : HostError::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_CANT_RESOLVE_FILENAME:
      return HostError::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return HostError::kNoFreeHandle;
    // A name that is already taken counts as a refusal, in the same class as a read-only file.
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_READ_ONLY:
    case ERROR_PRIVILEGE_NOT_HELD:
      return HostError::kAccessDenied;
    // As on DOS: a file that another process holds, or a locked range, is a sharing refusal.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return HostError::kSharingViolation;
    case ERROR_CANNOT_MAKE:
      return HostError::kDirectoryFull;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kErrorDiskQuotaExceeded:
      // A device that refuses bytes is reported like any refused device write.
      return context.character_device ? HostError::kOther : HostError::kDiskFull;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
      return HostError::kReadWriteFault;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return HostError::kOutOfMemory;
    // The device failures that the system still reports in the critical-error order.
    case ERROR_WRITE_PROTECT:
      return HostError::kWriteProtected;
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
      return HostError::kUnknownUnit;
    case ERROR_NOT_READY:
    case ERROR_DEVICE_NOT_CONNECTED:
      return HostError::kNotReady;
    case ERROR_NOT_DOS_DISK:
    case ERROR_UNRECOGNIZED_MEDIA:
      return HostError::kUnknownMedia;
    case ERROR_OUT_OF_PAPER:
      return HostError::kOutOfPaper;
    case ERROR_WRITE_FAULT:
      return HostError::kWriteFault;
    case ERROR_GEN_FAILURE:
    case ERROR_BAD_COMMAND:
    case ERROR_BAD_LENGTH:
    case ERROR_WRONG_DISK:
      return HostError::kDeviceFailure;
    // Codes outside the groups above, such as ERROR_INVALID_PARAMETER, end here, so every input
    // gets a class.
    default:
      return HostError::kOther;
  }
}

std::string win32_message(std::uint32_t error) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, hence the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 as they are,
  // because no arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length == 0 ? L"" : std::wstring(text, length);
  if (text != nullptr) LocalFree(text);
  // Line ends go first, so that the full stop becomes the last character: "Denied.\r\n" becomes
  // "Denied." and then "Denied". Only one full stop is dropped.
  while (!message.empty() &&
         (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
    message.pop_back();
  }
  if (!message.empty() && message.back() == L'.') message.pop_back();
  // Covers a code without a system message as well as one trimmed to nothing; code 1295 would give
  // "error 1295".
  if (message.empty()) return "error " + std::to_string(error);
  UINT code_page = GetConsoleOutputCP();
  if (code_page == 0) code_page = CP_OEMCP;
  const int size = static_cast<int>(message.size());
  // The first call only measures. As the length is passed explicitly, no terminating null is
  // counted and the string gets exactly the converted bytes.
  const int bytes =
      WideCharToMultiByte(code_page, 0, message.data(), size, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) {
    WideCharToMultiByte(code_page, 0, message.data(), size, converted.data(), bytes, nullptr,
                        nullptr);
  }
  return converted;
}

}  // namespace host
