/*
 * Each interface call is passed to the Windows API and its result turned into one Win32 error
 * code, whether the API reports failure through the last error, a returned code or an NTSTATUS.
 * Handles come out of open_path and open_at, go into the other calls and end with close. The
 * implementing class has no data members, so its one shared instance carries no state between
 * calls.
 */
#include "host/windows/win32_calls_windows.h"

#include <windows.h>

#include <aclapi.h>
// The system's random source; it needs windows.h before it.
#include <ntsecapi.h>
#include <winternl.h>

#include <limits>

namespace host {

namespace {

// The argument is evaluated before the body runs, so GetLastError still sees the error of the call
// just made.
DWORD outcome(BOOL done) { return done ? ERROR_SUCCESS : GetLastError(); }

DWORD from_status(NTSTATUS status) {
  // Informational statuses are non-negative too and count as success; warnings and errors are
  // negative.
  return status >= 0 ? ERROR_SUCCESS : RtlNtStatusToDosError(status);
}

class SystemWin32Calls final : public Win32Calls {
 public:
  DWORD full_path(const std::wstring& path, std::wstring* full) override {
    // Without a buffer the result is the size needed, terminating null included; the second call
    // returns the length without it. For C:\a that is 5, then 4.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return GetLastError();
    std::wstring made(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, made.data(), nullptr);
    if (length == 0) return GetLastError();
    // The path no longer fits, for example because the current directory changed between the two
    // calls.
    if (length >= needed) return ERROR_FILENAME_EXCED_RANGE;
    made.resize(length);
    *full = std::move(made);
    return ERROR_SUCCESS;
  }

  DWORD open_path(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags, HANDLE* handle) override {
    const HANDLE opened =
        CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return GetLastError();
    *handle = opened;
    return ERROR_SUCCESS;
  }

  DWORD move_file(const std::wstring& from, const std::wstring& to, bool replacing) override {
    // MOVEFILE_COPY_ALLOWED is not set, so a file's move to another volume fails instead of
    // becoming a copy.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing ? MOVEFILE_REPLACE_EXISTING : 0);
    return outcome(MoveFileExW(from.c_str(), to.c_str(), flags));
  }

  DWORD open_at(HANDLE folder, std::wstring_view name, const OpenAt& how, HANDLE* handle) override {
    // UNICODE_STRING counts bytes in a USHORT: 32767 characters make 65534 bytes and pass, one
    // more makes 65536, which the cast below would wrap to 0.
    if (name.size() * sizeof(wchar_t) > std::numeric_limits<USHORT>::max()) {
      return ERROR_FILENAME_EXCED_RANGE;
    }
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.data());
    text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE opened = INVALID_HANDLE_VALUE;
    // FILE_SYNCHRONOUS_IO_NONALERT requires SYNCHRONIZE access, so the two are added together to
    // what the caller asks for.
    const NTSTATUS status = NtCreateFile(&opened, how.access | SYNCHRONIZE, &object, &io, nullptr,
                                         how.attributes, how.share, how.disposition,
                                         how.options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status < 0) return RtlNtStatusToDosError(status);
    *handle = opened;
    return ERROR_SUCCESS;
  }

  DWORD file_type(HANDLE handle, DWORD* type) override {
    // FILE_TYPE_UNKNOWN can be a valid answer or a failure. Only the last error tells them apart,
    // so an older error must be cleared first.
    SetLastError(ERROR_SUCCESS);
    *type = GetFileType(handle);
    return *type == FILE_TYPE_UNKNOWN ? GetLastError() : ERROR_SUCCESS;
  }

  DWORD information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) override {
    return outcome(GetFileInformationByHandle(handle, information));
  }

  DWORD query(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD size) override {
    return outcome(GetFileInformationByHandleEx(handle, kind, buffer, size));
  }

  DWORD set(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD size) override {
    return outcome(SetFileInformationByHandle(handle, kind, buffer, size));
  }

  DWORD set_native(HANDLE handle, ULONG kind, void* buffer, ULONG size) override {
    // The headers' list of classes ends before the newer ones (the rename with flags is 65), so
    // the class goes in as the number that it is on the wire.
    using SetInformation = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
    const auto set_information =
        reinterpret_cast<SetInformation>(reinterpret_cast<void (*)()>(&NtSetInformationFile));
    IO_STATUS_BLOCK io{};
    return from_status(set_information(handle, &io, buffer, size, kind));
  }

  DWORD final_path(HANDLE handle, std::wstring* path) override {
    // Sized in two calls as in full_path. With no volume flag the path begins with \\?\.
    const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0) return GetLastError();
    std::wstring made(needed, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, made.data(), needed, FILE_NAME_NORMALIZED);
    if (length == 0) return GetLastError();
    if (length >= needed) return ERROR_FILENAME_EXCED_RANGE;
    made.resize(length);
    *path = std::move(made);
    return ERROR_SUCCESS;
  }

  DWORD get_dacl(HANDLE handle, FileDacl* dacl) override {
    // The list points into the descriptor allocated here, which ~FileDacl frees even if the next
    // call fails. Pass a FileDacl that holds nothing yet: its pointers are overwritten.
    const DWORD error = GetSecurityInfo(handle, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, &dacl->dacl, nullptr, &dacl->descriptor);
    if (error != ERROR_SUCCESS) return error;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!GetSecurityDescriptorControl(dacl->descriptor, &control, &revision)) {
      return GetLastError();
    }
    dacl->is_protected = (control & SE_DACL_PROTECTED) != 0;
    return ERROR_SUCCESS;
  }

  DWORD set_dacl(HANDLE handle, const FileDacl& dacl) override {
    // The entries that the old file inherited are left out and inherited anew from the same
    // folder; its own entries are copied.
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | (dacl.is_protected ? PROTECTED_DACL_SECURITY_INFORMATION
                                                       : UNPROTECTED_DACL_SECURITY_INFORMATION);
    return SetSecurityInfo(handle, SE_FILE_OBJECT, what, nullptr, nullptr, dacl.dacl, nullptr);
  }

  DWORD read(HANDLE handle, void* buffer, DWORD size, DWORD* got) override {
    *got = 0;
    // At the end of a file the read succeeds and leaves *got at 0.
    return outcome(ReadFile(handle, buffer, size, got, nullptr));
  }

  DWORD write(HANDLE handle, const void* data, DWORD size, DWORD* written) override {
    *written = 0;
    return outcome(WriteFile(handle, data, size, written, nullptr));
  }

  DWORD seek(HANDLE handle, std::int64_t offset) override {
    LARGE_INTEGER position;
    position.QuadPart = offset;
    return outcome(SetFilePointerEx(handle, position, nullptr, FILE_BEGIN));
  }

  // Needs a seek first: after a seek to 10, this cuts or extends the file to 10 bytes.
  DWORD set_end(HANDLE handle) override { return outcome(SetEndOfFile(handle)); }

  DWORD size(HANDLE handle, std::uint64_t* size) override {
    LARGE_INTEGER length;
    if (!GetFileSizeEx(handle, &length)) return GetLastError();
    *size = static_cast<std::uint64_t>(length.QuadPart);
    return ERROR_SUCCESS;
  }

  DWORD flush(HANDLE handle) override { return outcome(FlushFileBuffers(handle)); }

  DWORD lock_first_byte(HANDLE handle) override {
    // Zeroed, it sets the lock's offset to 0; the 1 and 0 after the reserved argument are the low
    // and high halves of its length.
    OVERLAPPED first_byte{};
    return outcome(LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                              &first_byte));
  }

  DWORD close(HANDLE handle) override { return outcome(CloseHandle(handle)); }

  DWORD random_bytes(void* buffer, DWORD size) override {
    // RtlGenRandom documents no last error, so a fixed code stands for its failure.
    return RtlGenRandom(buffer, size) ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
  }

  DWORD enable_privilege(const wchar_t* name) override {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) {
      return GetLastError();
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD error = ERROR_SUCCESS;
    // Privileges are adjusted by LUID, so the name is looked up first; if that fails, the token is
    // left alone.
    if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) ||
        !AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) {
      error = GetLastError();
    } else {
      // AdjustTokenPrivileges succeeds without enabling what the token lacks, and says so here.
      error = GetLastError();
    }
    // The error is saved by now, because CloseHandle may change the last error.
    CloseHandle(token);
    return error;
  }
};

}  // namespace

FileDacl::~FileDacl() {
  if (descriptor != nullptr) LocalFree(descriptor);
}

Win32Calls& system_win32_calls() {
  // Built once, at the first call, even when several threads make it together.
  static SystemWin32Calls calls;
  return calls;
}

}  // namespace host
