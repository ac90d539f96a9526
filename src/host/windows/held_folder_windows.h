// What the Windows file services and their replacements share: a folder held open and the name
// of a file in it, the handles that close themselves, the file's identity as its handle tells it,
// and the failures told in the system's words. Private to the Windows room.
#ifndef HOST_WINDOWS_HELD_FOLDER_WINDOWS_H_
#define HOST_WINDOWS_HELD_FOLDER_WINDOWS_H_

#include <windows.h>

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "host/file_identity.h"
#include "host/host_error.h"
#include "host/windows/error_mapping_windows.h"
#include "host/windows/win32_calls_windows.h"

namespace host {

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The failure of the Win32 error `error`, in the system's words.
inline HostFailure failed(DWORD error, FileStep step, bool character_device = false) {
  return {host_error_from_win32(error, {step, false, character_device}), {}, win32_message(error)};
}

// A refusal of the host's own, told in the host's words.
inline HostFailure refused(HostError error) { return error; }

// A guarded file that someone else has changed: no error of the system's.
inline HostFailure changed() { return refused(HostError::kFileChanged); }

// What a file system or Wine answers for a call that it does not implement: the step that the
// call serves is skipped, never the run.
inline bool unsupported(DWORD error) {
  return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_PARAMETER;
}

inline bool same_text_ignoring_case(std::wstring_view one, std::wstring_view other) {
  return CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(),
                              static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

inline std::wstring without_final_separators(std::wstring path) {
  while (path.ends_with(L'\\')) path.pop_back();
  return path;
}

// The identity of a folder on its volume.
struct FolderKey {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  auto operator<=>(const FolderKey&) const = default;
};

inline std::uint64_t joined(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The file, its size and its last write time (in 100-nanosecond steps since 1601).
inline FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& information) {
  const std::uint64_t written =
      joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
  constexpr std::uint64_t kStepsPerSecond = 10'000'000;
  return FileIdentity{information.dwVolumeSerialNumber,
                      joined(information.nFileIndexHigh, information.nFileIndexLow),
                      joined(information.nFileSizeHigh, information.nFileSizeLow),
                      static_cast<std::int64_t>(written / kStepsPerSecond),
                      static_cast<std::uint32_t>(written % kStepsPerSecond * 100)};
}

// Marks the open file for removal by the system when its last handle closes (or takes the mark
// away); the error where the file system cannot.
inline DWORD mark_for_removal(Win32Calls& calls, HANDLE handle, bool removed) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(removed)};
  return calls.set(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// A handle that closes itself.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  OwnedHandle(Win32Calls& calls, HANDLE handle) : calls_(&calls), handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept
      : calls_(other.calls_), handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      reset();
      calls_ = other.calls_;
      handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
    }
    return *this;
  }

  HANDLE get() const { return handle_; }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void reset() {
    if (held()) calls_->close(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  Win32Calls* calls_ = nullptr;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Where a path leads: the folder that holds its last component, opened once and judged a
// folder, and the component. Every later call on the file names the component relative to the
// folder's handle, never the path: a folder renamed or replaced meanwhile cannot redirect it.
struct Place {
  OwnedHandle folder;
  std::wstring name;
  FolderKey key;
  bool listable = false;  // its entries can be read (to find dead temporary files, short names)
  std::wstring device;    // instead, a path of the device namespace
};

}  // namespace host

#endif  // HOST_WINDOWS_HELD_FOLDER_WINDOWS_H_
