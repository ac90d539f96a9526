// The Win32 calls that the Windows file services make, behind one small interface, so that a test
// can fail or record any of them. Every call returns 0 (ERROR_SUCCESS) or the Win32 error code of
// its failure and changes nothing else that the caller sees. Only the first three take a path:
// the rest work on handles, and a name they take is one component relative to a held folder.
#ifndef HOST_WINDOWS_WIN32_CALLS_WINDOWS_H_
#define HOST_WINDOWS_WIN32_CALLS_WINDOWS_H_

#include <windows.h>

#include <winternl.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// How open_at opens a name in a folder: the access, the sharing and the disposition and options
// of NtCreateFile (FILE_OPEN, FILE_CREATE, FILE_OPEN_IF; FILE_OPEN_REPARSE_POINT, ...).
struct OpenAt {
  ACCESS_MASK access = 0;
  ULONG share = 0;
  ULONG disposition = 0;
  ULONG options = 0;
  ULONG attributes = FILE_ATTRIBUTE_NORMAL;
};

// The discretionary access list of a file as the system gave it, owned until destroyed.
class FileDacl {
 public:
  FileDacl() = default;
  ~FileDacl();
  FileDacl(const FileDacl&) = delete;
  FileDacl& operator=(const FileDacl&) = delete;

  PSECURITY_DESCRIPTOR descriptor = nullptr;  // freed with LocalFree
  PACL dacl = nullptr;                        // inside `descriptor`; null for a null list
  bool is_protected = false;                  // inherits nothing from its folder
};

class Win32Calls {
 public:
  virtual ~Win32Calls() = default;

  // The calls that name a path: the absolute form of a path (GetFullPathNameW), an open by path
  // (CreateFileW: a folder with backup semantics, a device) and the write-through rename by paths
  // (MoveFileExW), replacing a file at `to` or not, that stands in where a file system renames no
  // handle.
  virtual DWORD full_path(const std::wstring& path, std::wstring* full) = 0;
  virtual DWORD open_path(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                          DWORD flags, HANDLE* handle) = 0;
  virtual DWORD move_file(const std::wstring& from, const std::wstring& to, bool replacing) = 0;

  // Opens `name`, one component, in the folder `folder` (NtCreateFile with the folder as its
  // root). The handle is synchronous, as CreateFileW makes it.
  virtual DWORD open_at(HANDLE folder, std::wstring_view name, const OpenAt& how,
                        HANDLE* handle) = 0;
  virtual DWORD file_type(HANDLE handle, DWORD* type) = 0;
  virtual DWORD information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information) = 0;
  // GetFileInformationByHandleEx and SetFileInformationByHandle.
  virtual DWORD query(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD size) = 0;
  virtual DWORD set(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* buffer, DWORD size) = 0;
  // NtSetInformationFile with the class `kind`, for what SetFileInformationByHandle does not pass
  // on as it stands: a rename relative to a folder's handle (which it turns into a path of the
  // current directory), a short name.
  virtual DWORD set_native(HANDLE handle, ULONG kind, void* buffer, ULONG size) = 0;
  virtual DWORD final_path(HANDLE handle, std::wstring* path) = 0;
  virtual DWORD get_dacl(HANDLE handle, FileDacl* dacl) = 0;
  virtual DWORD set_dacl(HANDLE handle, const FileDacl& dacl) = 0;
  virtual DWORD read(HANDLE handle, void* buffer, DWORD size, DWORD* got) = 0;
  virtual DWORD write(HANDLE handle, const void* data, DWORD size, DWORD* written) = 0;
  virtual DWORD seek(HANDLE handle, std::int64_t offset) = 0;  // from the start
  virtual DWORD set_end(HANDLE handle) = 0;                    // at the file pointer
  virtual DWORD size(HANDLE handle, std::uint64_t* size) = 0;
  virtual DWORD flush(HANDLE handle) = 0;
  // An exclusive lock of the first byte, without waiting.
  virtual DWORD lock_first_byte(HANDLE handle) = 0;
  // The handle is gone whatever this returns.
  virtual DWORD close(HANDLE handle) = 0;
  // Fills `buffer` with unpredictable bytes (the system's random source), for the names of
  // temporary files.
  virtual DWORD random_bytes(void* buffer, DWORD size) = 0;
  // Enables a privilege that the process's token holds (SeRestorePrivilege for a short name);
  // ERROR_NOT_ALL_ASSIGNED where the token does not hold it.
  virtual DWORD enable_privilege(const wchar_t* name) = 0;
};

// The system's calls.
Win32Calls& system_win32_calls();

}  // namespace host

#endif  // HOST_WINDOWS_WIN32_CALLS_WINDOWS_H_
