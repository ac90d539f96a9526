// The Win32 calls of the Windows file services with a fault layer on top: it records every call,
// fails a chosen call with a chosen Win32 error, or stops making calls at a chosen one as a
// killed process would, the closes of handles that the system makes at a process's end aside.
// Calls are counted from 1.
#ifndef SUPPORT_FAULT_WIN32_CALLS_WINDOWS_H_
#define SUPPORT_FAULT_WIN32_CALLS_WINDOWS_H_

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/windows/win32_calls_windows.h"

namespace testing_support {

class FaultWin32Calls final : public host::Win32Calls {
 public:
  struct Call {
    std::string name;      // "open_at", "set_native", ...
    std::wstring path;     // the path that a call naming one named
    std::wstring name_at;  // the name that open_at opened in a folder
  };

  explicit FaultWin32Calls(host::Win32Calls& next = host::system_win32_calls()) : next_(next) {}

  // The `call`th call fails with `error` and is not made (a close is made all the same).
  void fail_at(int call, DWORD error) {
    fail_at_ = call;
    error_ = error;
  }
  // From the `call`th call on, no call reaches the system but the closes; each fails with
  // ERROR_IO_DEVICE.
  void kill_at(int call) { kill_at_ = call; }
  // Every call of `name` fails with `error`, as where the system lacks it.
  void refuse(std::string name, DWORD error) {
    refused_ = std::move(name);
    refused_error_ = error;
  }

  // The random bytes are the numbers that `source` gives from now on, one a call (the call fails
  // when it gives none); the system's again without one.
  void choose_random(std::function<std::optional<std::uint64_t>()> source) {
    random_source_ = std::move(source);
  }

  int count() const { return static_cast<int>(calls_.size()); }
  const std::vector<Call>& calls() const { return calls_; }
  // Whether the failure or the kill was reached.
  bool struck() const { return struck_; }

  DWORD full_path(const std::wstring& path, std::wstring* full) override;
  DWORD open_path(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags, HANDLE* handle) override;
  DWORD move_file(const std::wstring& from, const std::wstring& to, bool replacing) override;
  DWORD open_at(HANDLE folder, std::wstring_view name, const host::OpenAt& how,
                HANDLE* handle) override;
  DWORD file_type(HANDLE handle, DWORD* type) override;
  DWORD information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) override;
  DWORD query(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD size) override;
  DWORD set(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD size) override;
  DWORD set_native(HANDLE handle, ULONG kind, void* buffer, ULONG size) override;
  DWORD final_path(HANDLE handle, std::wstring* path) override;
  DWORD get_dacl(HANDLE handle, host::FileDacl* dacl) override;
  DWORD set_dacl(HANDLE handle, const host::FileDacl& dacl) override;
  DWORD read(HANDLE handle, void* buffer, DWORD size, DWORD* got) override;
  DWORD write(HANDLE handle, const void* data, DWORD size, DWORD* written) override;
  DWORD seek(HANDLE handle, std::int64_t offset) override;
  DWORD set_end(HANDLE handle) override;
  DWORD size(HANDLE handle, std::uint64_t* size) override;
  DWORD flush(HANDLE handle) override;
  DWORD lock_first_byte(HANDLE handle) override;
  DWORD close(HANDLE handle) override;
  DWORD random_bytes(void* buffer, DWORD size) override;
  DWORD enable_privilege(const wchar_t* name) override;

 private:
  // Records the call; its failure, or 0 when it is to be made.
  DWORD enter(std::string name, std::wstring path = {}, std::wstring name_at = {});

  host::Win32Calls& next_;
  std::vector<Call> calls_;
  int fail_at_ = 0;
  DWORD error_ = ERROR_SUCCESS;
  int kill_at_ = 0;
  std::string refused_;
  DWORD refused_error_ = ERROR_SUCCESS;
  bool struck_ = false;
  std::function<std::optional<std::uint64_t>()> random_source_;
};

}  // namespace testing_support

#endif  // SUPPORT_FAULT_WIN32_CALLS_WINDOWS_H_
