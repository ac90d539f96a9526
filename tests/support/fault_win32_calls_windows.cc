/*
 * Every override first goes through enter, which records the call and decides whether it fails;
 * only when that yields ERROR_SUCCESS does the call go on to next_ with its arguments unchanged.
 * Failed calls are recorded and counted too, so a call's number is its place in calls_. Two
 * overrides depart from this pattern: close reaches next_ even when enter fails it, and
 * random_bytes can take its bytes from random_source_ instead of next_.
 */
#include "support/fault_win32_calls_windows.h"

#include <cstring>
#include <utility>

namespace testing_support {

DWORD FaultWin32Calls::enter(std::string name, std::wstring path, std::wstring name_at) {
  calls_.push_back({std::move(name), std::move(path), std::move(name_at)});
  // Taken after the push, so the first call is number 1 and the default 0 of fail_at_ matches no
  // call.
  const int call = count();
  // The test for a positive kill_at_ keeps the default 0 from failing every call. With kill_at_ 3,
  // calls 1 and 2 pass this test, and call 3 and all later ones fail. It comes first, so a kill
  // wins over a chosen failure or a refusal at the same call.
  if (kill_at_ > 0 && call >= kill_at_) {
    struck_ = true;
    return ERROR_IO_DEVICE;
  }
  if (call == fail_at_) {
    struck_ = true;
    return error_;
  }
  // Compares the recorded name, since the parameter was moved from above. A refusal leaves struck_
  // as it is.
  if (!refused_.empty() && calls_.back().name == refused_) return refused_error_;
  return ERROR_SUCCESS;
}

DWORD FaultWin32Calls::full_path(const std::wstring& path, std::wstring* full) {
  // ERROR_SUCCESS is 0, so the branch is taken only for a failure, and *full is then left
  // untouched.
  if (const DWORD error = enter("full_path", path)) return error;
  return next_.full_path(path, full);
}

DWORD FaultWin32Calls::open_path(const std::wstring& path, DWORD access, DWORD share,
                                 DWORD disposition, DWORD flags, HANDLE* handle) {
  if (const DWORD error = enter("open_path", path)) return error;
  return next_.open_path(path, access, share, disposition, flags, handle);
}

DWORD FaultWin32Calls::move_file(const std::wstring& from, const std::wstring& to, bool replacing) {
  // Both paths go into the one path field of the record, joined by an arrow.
  if (const DWORD error = enter("move_file", from + L" -> " + to)) return error;
  return next_.move_file(from, to, replacing);
}

DWORD FaultWin32Calls::open_at(HANDLE folder, std::wstring_view name, const host::OpenAt& how,
                               HANDLE* handle) {
  // The view is copied into a string, because the record outlives the call. The path stays empty,
  // as the folder is known only by its handle.
  if (const DWORD error = enter("open_at", {}, std::wstring(name))) return error;
  return next_.open_at(folder, name, how, handle);
}

DWORD FaultWin32Calls::file_type(HANDLE handle, DWORD* type) {
  if (const DWORD error = enter("file_type")) return error;
  return next_.file_type(handle, type);
}

DWORD FaultWin32Calls::information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) {
  if (const DWORD error = enter("information")) return error;
  return next_.information(handle, information);
}

DWORD FaultWin32Calls::query(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer,
                             DWORD size) {
  if (const DWORD error = enter("query")) return error;
  return next_.query(handle, kind, buffer, size);
}

DWORD FaultWin32Calls::set(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer,
                           DWORD size) {
  if (const DWORD error = enter("set")) return error;
  return next_.set(handle, kind, buffer, size);
}

DWORD FaultWin32Calls::set_native(HANDLE handle, ULONG kind, void* buffer, ULONG size) {
  // Recorded apart from "set", so refusing one of the two leaves the other working.
  if (const DWORD error = enter("set_native")) return error;
  return next_.set_native(handle, kind, buffer, size);
}

DWORD FaultWin32Calls::final_path(HANDLE handle, std::wstring* path) {
  if (const DWORD error = enter("final_path")) return error;
  return next_.final_path(handle, path);
}

DWORD FaultWin32Calls::get_dacl(HANDLE handle, host::FileDacl* dacl) {
  if (const DWORD error = enter("get_dacl")) return error;
  return next_.get_dacl(handle, dacl);
}

DWORD FaultWin32Calls::set_dacl(HANDLE handle, const host::FileDacl& dacl) {
  if (const DWORD error = enter("set_dacl")) return error;
  return next_.set_dacl(handle, dacl);
}

DWORD FaultWin32Calls::read(HANDLE handle, void* buffer, DWORD size, DWORD* got) {
  *got = 0;
  // The count is zeroed before this, so a failure from enter reports no bytes read.
  if (const DWORD error = enter("read")) return error;
  return next_.read(handle, buffer, size, got);
}

DWORD FaultWin32Calls::write(HANDLE handle, const void* data, DWORD size, DWORD* written) {
  *written = 0;
  if (const DWORD error = enter("write")) return error;
  return next_.write(handle, data, size, written);
}

DWORD FaultWin32Calls::seek(HANDLE handle, std::int64_t offset) {
  if (const DWORD error = enter("seek")) return error;
  return next_.seek(handle, offset);
}

DWORD FaultWin32Calls::set_end(HANDLE handle) {
  if (const DWORD error = enter("set_end")) return error;
  return next_.set_end(handle);
}

DWORD FaultWin32Calls::size(HANDLE handle, std::uint64_t* size) {
  if (const DWORD error = enter("size")) return error;
  return next_.size(handle, size);
}

DWORD FaultWin32Calls::flush(HANDLE handle) {
  if (const DWORD error = enter("flush")) return error;
  return next_.flush(handle);
}

DWORD FaultWin32Calls::lock_first_byte(HANDLE handle) {
  if (const DWORD error = enter("lock_first_byte")) return error;
  return next_.lock_first_byte(handle);
}

// A handle goes however the close fails, and the system closes every handle of a process that
// ends: the close is always made.
DWORD FaultWin32Calls::close(HANDLE handle) {
  const DWORD error = enter("close");
  const DWORD closed = next_.close(handle);
  // The error from enter hides the result of the real close.
  return error != ERROR_SUCCESS ? error : closed;
}

DWORD FaultWin32Calls::random_bytes(void* buffer, DWORD size) {
  if (const DWORD error = enter("random_bytes")) return error;
  if (!random_source_) return next_.random_bytes(buffer, size);
  // The source is asked before the size is checked, so a request of any size but 8 bytes uses up a
  // number and still fails.
  const std::optional<std::uint64_t> value = random_source_();
  if (!value || size != sizeof *value) return ERROR_GEN_FAILURE;
  std::memcpy(buffer, &*value, size);
  return ERROR_SUCCESS;
}

DWORD FaultWin32Calls::enable_privilege(const wchar_t* name) {
  if (const DWORD error = enter("enable_privilege")) return error;
  return next_.enable_privilege(name);
}

}  // namespace testing_support
