#include "host/windows/files_windows.h"

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/collected_text.h"
#include "host/name_lookup.h"
#include "host/read_ahead.h"
#include "host/temporary_names.h"
#include "host/windows/error_mapping_windows.h"
#include "host/windows/held_folder_windows.h"
#include "host/windows/oem_text_windows.h"
#include "host/windows/win32_calls_windows.h"

namespace host {

namespace {

// The native rename that replaces in one step, with the semantics that let it replace a file that
// others hold open with delete sharing; not every toolchain's headers name them.
constexpr ULONG kFileRenameInformationEx = 65;
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;

// Links followed from one name to the file it leads to, at most.
constexpr int kLinksFollowed = 8;

bool is_separator(char byte) { return byte == '\\' || byte == '/'; }

// Where the last component of a host path begins.
std::size_t last_component_start(std::string_view host_path) {
  const std::size_t separator = host_path.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The device that the last component of a host path names, as the POSIX host decides it.
DosDevice device_of(std::string_view host_path) {
  return device_named(host_path.substr(last_component_start(host_path)));
}

const wchar_t* device_name(DosDevice device, bool writing) {
  if (device == DosDevice::kNull) return L"NUL";
  return writing ? L"CONOUT$" : L"CONIN$";
}

// A path of the device namespace (\\.\COM1, which the system makes of a reserved name in any
// folder): opened as it stands, no folder of files holds it.
bool is_device_path(std::wstring_view path) {
  return path.starts_with(L"\\\\.\\") && !(path.size() >= 6 && path[5] == L':');
}

// A name of at most 8 and 3 characters with no character that a short name lacks: the file
// system gives it no short name of its own.
bool is_short_form(std::wstring_view name) {
  const std::size_t dot = name.find(L'.');
  const std::wstring_view base = name.substr(0, dot);
  const std::wstring_view extension =
      dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::wstring_view::npos && extension.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](wchar_t c) {
    return c == L'.' || (c > L' ' && c < 0x7F && std::wcschr(L"\"*+,/:;<=>?[\\]|", c) == nullptr);
  });
}

// A path split into its folder (with its final separator) and its last component.
std::pair<std::wstring, std::wstring> split_path(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L'\\');
  if (separator == std::wstring::npos) return {std::wstring(), path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

bool same_dacl(const FileDacl& one, const FileDacl& other) {
  if (one.is_protected != other.is_protected) return false;
  if (one.dacl == nullptr || other.dacl == nullptr) return one.dacl == other.dacl;
  return one.dacl->AclSize == other.dacl->AclSize &&
         std::memcmp(one.dacl, other.dacl, one.dacl->AclSize) == 0;
}

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool character_device = false;
  bool disk = false;
  // A replacement writes to the temporary file `temporary` in `folder`, which the close puts in
  // place of `target` there. While it is marked for removal, the system removes it as its handle
  // closes, however the process ends.
  OwnedHandle folder;
  std::wstring target;
  std::wstring temporary;
  std::wstring short_name;  // the target's own short name, given back after the rename
  bool marked_for_removal = false;
  // A disk file written in place: its writes are collected and go into the file at the close.
  bool collected = false;
  CollectedText text;
  // A new file of create_native: written as a temporary file, named `target` at its close.
  bool created_new = false;
  ReadAhead ahead;  // for a disk file
  // Set by require_unchanged until the guard has been passed.
  std::optional<FileIdentity> expected;
};

// What became of the old file's access list and attributes on its temporary file.
enum class Copied { kAll, kRefused, kFailed };

// The calls that put collected text into the file open as `handle`.
class WindowsInPlaceFile final : public InPlaceFile {
 public:
  WindowsInPlaceFile(Win32Calls& calls, HANDLE handle) : calls_(calls), handle_(handle) {}

  std::uint32_t size(std::uint64_t* length) override { return calls_.size(handle_, length); }
  // The allocation that the system gives the file. A file system that reserves nothing ahead, or
  // Wine, leaves the reservation out and the text still goes in, with no part of it ahead of the
  // rest: a run killed in between would leave the old text with the new one's end after it.
  std::uint32_t reserve(std::uint64_t length, bool* unsupported) override {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    const DWORD error = calls_.set(handle_, FileAllocationInfo, &allocation, sizeof allocation);
    *unsupported = false;
    return host::unsupported(error) ? ERROR_SUCCESS : error;
  }
  std::uint32_t write_at(const char* data, std::size_t size, std::uint64_t offset) override {
    if (const DWORD error = calls_.seek(handle_, static_cast<std::int64_t>(offset))) return error;
    while (size > 0) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD written = 0;
      if (const DWORD error = calls_.write(handle_, data, chunk, &written)) return error;
      if (written == 0) return ERROR_DISK_FULL;
      data += written;
      size -= written;
    }
    return ERROR_SUCCESS;
  }
  std::uint32_t cut(std::uint64_t length) override {
    if (const DWORD error = calls_.seek(handle_, static_cast<std::int64_t>(length))) return error;
    return calls_.set_end(handle_);
  }
  std::uint32_t sync() override { return calls_.flush(handle_); }

 private:
  Win32Calls& calls_;
  HANDLE handle_;
};

}  // namespace

struct WindowsFiles::Table {
  explicit Table(Win32Calls& win32) : calls(win32) {}

  Win32Calls& calls;
  std::map<Handle, OpenFile> open;
  HANDLE directory_lock = INVALID_HANDLE_VALUE;
  Handle next = 5;  // after the five handles that a DOS program starts with
  // The folders whose dead temporary files this run has removed.
  std::set<FolderKey> cleaned;
  bool rename_ex_refused = false;  // the system has no native rename with its flags
  std::optional<bool> restore_privilege;

  OpenFile* find(Handle handle) {
    const auto entry = open.find(handle);
    return entry == open.end() ? nullptr : &entry->second;
  }

  Handle keep(OpenFile file) {
    const Handle handle = next++;
    open[handle] = std::move(file);
    return handle;
  }

  HostFailure open_device(const std::wstring& name, DWORD access, Handle* handle) {
    OpenFile file;
    if (const DWORD error = calls.open_path(name, access, kShareAll, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, &file.handle)) {
      return failed(error, FileStep::kOpen);
    }
    DWORD type = FILE_TYPE_UNKNOWN;
    if (const DWORD error = calls.file_type(file.handle, &type)) {
      calls.close(file.handle);
      return failed(error, FileStep::kOpen);
    }
    file.character_device = type == FILE_TYPE_CHAR;
    file.disk = type == FILE_TYPE_DISK;
    *handle = keep(std::move(file));
    return HostError::kNone;
  }

  // The absolute form of a host path as the system makes it (with the current directory of the
  // drive that it names), with the prefix that lifts the length limit of a path. A path that ends
  // in a separator names a directory, never a file of that name, so it is no file to open or
  // create: a directory refuses access, anything else is a missing path.
  HostFailure absolute_path(std::string_view host_path, std::wstring* path) {
    std::wstring full;
    if (const DWORD error = calls.full_path(wide_from_oem(host_path), &full)) {
      return failed(error, FileStep::kOpen);
    }
    if (!host_path.empty() && is_separator(host_path.back())) {
      HANDLE opened = INVALID_HANDLE_VALUE;
      if (calls.open_path(full, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, &opened) != ERROR_SUCCESS) {
        return refused(HostError::kPathNotFound);
      }
      BY_HANDLE_FILE_INFORMATION information{};
      const bool directory = calls.information(opened, &information) == ERROR_SUCCESS &&
                             (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      calls.close(opened);
      return refused(directory ? HostError::kAccessDenied : HostError::kPathNotFound);
    }
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
      *path = full;
    } else if (full.starts_with(L"\\\\")) {
      *path = L"\\\\?\\UNC\\" + full.substr(2);
    } else {
      *path = L"\\\\?\\" + full;
    }
    return HostError::kNone;
  }

  // Opens the folder of the absolute path `path` and judges it: a folder, or the path is not
  // found. A folder whose entries this user may not read is still held, for the names in it.
  HostFailure hold_folder(const std::wstring& path, Place* place) {
    auto [folder, name] = split_path(path);
    if (name.empty()) return refused(HostError::kAccessDenied);  // a volume's root folder
    HANDLE opened = INVALID_HANDLE_VALUE;
    DWORD error = calls.open_path(folder, FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE,
                                  kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, &opened);
    place->listable = error == ERROR_SUCCESS;
    if (error == ERROR_ACCESS_DENIED) {
      error = calls.open_path(folder, FILE_TRAVERSE | SYNCHRONIZE, kShareAll, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, &opened);
    }
    if (error != ERROR_SUCCESS) {
      return {
          host_error_from_win32(error, {FileStep::kOpen, true, false}), {}, win32_message(error)};
    }
    place->folder = OwnedHandle(calls, opened);
    BY_HANDLE_FILE_INFORMATION information{};
    if (const DWORD judged = calls.information(opened, &information)) {
      return failed(judged, FileStep::kOpen);
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return refused(HostError::kPathNotFound);
    }
    place->key = {information.dwVolumeSerialNumber,
                  joined(information.nFileIndexHigh, information.nFileIndexLow)};
    place->name = std::move(name);
    return HostError::kNone;
  }

  HostFailure resolve(std::string_view host_path, Place* place) {
    std::wstring path;
    if (const HostFailure error = absolute_path(host_path, &path); error != HostError::kNone) {
      return error;
    }
    if (is_device_path(path)) {
      place->device = path;
      return HostError::kNone;
    }
    return hold_folder(path, place);
  }

  // Where `path` names a device (a DOS device name, or a path that leads to a device), opens it
  // with `access` as *handle and sets *device; else resolves the path to `place`.
  HostFailure resolve_or_open_device(std::string_view path, DWORD access, Place* place,
                                     Handle* handle, bool* device) {
    *device = true;
    if (const DosDevice named = device_of(path); named != DosDevice::kNone) {
      return open_device(device_name(named, access != GENERIC_READ), access, handle);
    }
    if (HostFailure failure = resolve(path, place); failure.failed()) return failure;
    if (!place->device.empty()) return open_device(place->device, access, handle);
    *device = false;
    return HostError::kNone;
  }

  // Opens the existing entry of `place` and judges it on its handle: a folder is refused; a
  // link (a symbolic link, a junction) is followed to the file it leads to, whose folder then
  // takes the place of the link's; any other reparse point is opened as the system opens it.
  HostFailure open_existing(Place* place, ACCESS_MASK access, HANDLE* handle,
                            BY_HANDLE_FILE_INFORMATION* information, DWORD* type) {
    for (int links = 0;; ++links) {
      HANDLE opened = INVALID_HANDLE_VALUE;
      if (const DWORD error = calls.open_at(
              place->folder.get(), place->name,
              {access, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
              &opened)) {
        return failed(error, FileStep::kOpen);
      }
      const HostFailure judged = judge(opened, information, type);
      if (judged != HostError::kNone) {
        calls.close(opened);
        return judged;
      }
      if (*type != FILE_TYPE_DISK ||
          (information->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        *handle = opened;
        return HostError::kNone;
      }
      FILE_ATTRIBUTE_TAG_INFO tag{};
      const DWORD tagged = calls.query(opened, FileAttributeTagInfo, &tag, sizeof tag);
      calls.close(opened);
      if (tagged != ERROR_SUCCESS) return failed(tagged, FileStep::kOpen);
      if (!IsReparseTagNameSurrogate(tag.ReparseTag)) {
        if (const DWORD error =
                calls.open_at(place->folder.get(), place->name,
                              {access, kShareAll, FILE_OPEN, 0, FILE_ATTRIBUTE_NORMAL}, &opened)) {
          return failed(error, FileStep::kOpen);
        }
        const HostFailure reopened = judge(opened, information, type);
        if (reopened != HostError::kNone) {
          calls.close(opened);
          return reopened;
        }
        *handle = opened;
        return HostError::kNone;
      }
      if (links == kLinksFollowed) return refused(HostError::kPathNotFound);
      if (const HostFailure error = follow_link(place); error != HostError::kNone) return error;
    }
  }

  // The type and information of an opened entry; a folder is refused.
  HostFailure judge(HANDLE opened, BY_HANDLE_FILE_INFORMATION* information, DWORD* type) {
    if (const DWORD error = calls.file_type(opened, type)) return failed(error, FileStep::kOpen);
    if (*type != FILE_TYPE_DISK) return HostError::kNone;
    if (const DWORD error = calls.information(opened, information)) {
      return failed(error, FileStep::kOpen);
    }
    if ((information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return refused(HostError::kAccessDenied);
    }
    return HostError::kNone;
  }

  // Makes `place` the folder and name of the file that its link leads to.
  HostFailure follow_link(Place* place) {
    HANDLE followed = INVALID_HANDLE_VALUE;
    if (const DWORD error = calls.open_at(
            place->folder.get(), place->name,
            {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0, FILE_ATTRIBUTE_NORMAL}, &followed)) {
      return failed(error, FileStep::kOpen);
    }
    std::wstring target;
    const DWORD error = calls.final_path(followed, &target);
    calls.close(followed);
    if (error != ERROR_SUCCESS) return failed(error, FileStep::kOpen);
    Place found;
    if (const HostFailure held = hold_folder(target, &found); held != HostError::kNone) return held;
    *place = std::move(found);
    return HostError::kNone;
  }

  // Where the open file `handle`, found at `place`, lives, with its name as the file system
  // spells it, so that a replacement keeps the old file's own name and folder. A file reached
  // through a link that the system does not show as one (a link of the Unix file system under
  // Wine) lives in another folder, which then takes the place's.
  HostFailure settle_place(HANDLE handle, Place* place) {
    std::wstring file_path;
    std::wstring folder_path;
    if (calls.final_path(handle, &file_path) != ERROR_SUCCESS ||
        calls.final_path(place->folder.get(), &folder_path) != ERROR_SUCCESS) {
      return HostError::kNone;  // a file system that cannot tell: the name as it was given
    }
    auto [folder, name] = split_path(file_path);
    if (name.empty()) return HostError::kNone;
    if (same_text_ignoring_case(without_final_separators(folder),
                                without_final_separators(folder_path))) {
      place->name = std::move(name);
      return HostError::kNone;
    }
    Place found;
    if (const HostFailure held = hold_folder(file_path, &found); held != HostError::kNone) {
      return held;
    }
    *place = std::move(found);
    return HostError::kNone;
  }

  // Calls `each` with every entry of the folder until it returns false; false when the entries
  // could not be read to their end.
  template <typename Each>
  bool for_each_entry(HANDLE folder, Each each) {
    std::vector<std::uint64_t> buffer(8192);
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
    for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;;
         kind = FileIdBothDirectoryInfo) {
      const DWORD error = calls.query(folder, kind, buffer.data(), size);
      if (error == ERROR_NO_MORE_FILES) return true;
      if (error != ERROR_SUCCESS) return false;
      const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
      for (std::size_t offset = 0;;) {
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
        if (!each(*entry)) return true;
        if (entry->NextEntryOffset == 0) break;
        offset += entry->NextEntryOffset;
      }
    }
  }

  static std::wstring_view name_of(const FILE_ID_BOTH_DIR_INFO& entry) {
    return {entry.FileName, entry.FileNameLength / sizeof(wchar_t)};
  }

  // The short name that the file system keeps for `name` in `folder`; empty where it keeps none
  // of its own, or the folder's entries cannot be read.
  std::wstring short_name_of(HANDLE folder, std::wstring_view name) {
    std::wstring short_name;
    for_each_entry(folder, [&](const FILE_ID_BOTH_DIR_INFO& entry) {
      if (!same_text_ignoring_case(name_of(entry), name)) return true;
      short_name.assign(entry.ShortName, entry.ShortNameLength / sizeof(wchar_t));
      return false;
    });
    return short_name;
  }

  // Removes, once a run, the temporary files in the folder whose writers are gone: a writer holds
  // its temporary file open without sharing from its creation until its rename, so a temporary
  // file that opens without sharing has no writer. Such a file is left only by a writer killed
  // after its file lost its mark for removal, in the moment before its rename.
  void remove_dead_temporaries(const Place& place) {
    if (!place.listable || !cleaned.insert(place.key).second) return;
    std::vector<std::wstring> names;
    for_each_entry(place.folder.get(), [&](const FILE_ID_BOTH_DIR_INFO& entry) {
      constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
      if ((entry.FileAttributes & kNoFile) == 0 &&
          is_made_temporary_name(oem_from_wide(name_of(entry)))) {
        names.emplace_back(name_of(entry));
      }
      return true;
    });
    for (const std::wstring& name : names) {
      HANDLE opened = INVALID_HANDLE_VALUE;
      if (calls.open_at(place.folder.get(), name,
                        {DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN,
                         FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                        &opened) != ERROR_SUCCESS) {
        continue;  // held by its writer, or gone
      }
      // Looked at again once held: another run may have put something else under the name.
      BY_HANDLE_FILE_INFORMATION information{};
      if (calls.information(opened, &information) == ERROR_SUCCESS &&
          (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        mark_for_removal(opened, true);
      }
      calls.close(opened);
    }
  }

  // Marks the open file for removal by the system when its last handle closes (or takes the mark
  // away); the error where the file system cannot.
  DWORD mark_for_removal(HANDLE handle, bool removed) {
    FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(removed)};
    return calls.set(handle, FileDispositionInfo, &disposition, sizeof disposition);
  }

  // The name of a temporary file's `attempt`th try.
  std::string fresh_name(int attempt) {
    std::uint64_t value = 0;
    if (calls.random_bytes(&value, sizeof value) != ERROR_SUCCESS) {
      return fresh_replacement_name(std::nullopt, attempt);
    }
    return fresh_replacement_name(value, attempt);
  }

  // Creates the temporary file of a replacement in the folder of `place` under a fresh
  // unpredictable name, open to this handle alone and marked for removal until the commit. kNone
  // with no temporary file where the file is written in place.
  HostFailure create_temporary(const Place& place, OpenFile* file) {
    HostError failure = HostError::kNone;
    for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
      const std::wstring name = wide_from_oem(fresh_name(attempt));
      HANDLE created = INVALID_HANDLE_VALUE;
      const DWORD error = calls.open_at(
          place.folder.get(), name,
          {GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC, 0, FILE_CREATE,
           FILE_NON_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, FILE_ATTRIBUTE_NORMAL},
          &created);
      if (error == ERROR_SUCCESS) {
        // Without the mark (a file system that has none) the temporary file is still removed on
        // every failure that the run lives through.
        file->marked_for_removal = mark_for_removal(created, true) == ERROR_SUCCESS;
        file->handle = created;
        file->temporary = name;
        return HostError::kNone;
      }
      switch (temporary_refusal(error, &failure)) {
        case TemporaryRefusal::kNameTaken:
          continue;
        case TemporaryRefusal::kWriteInPlace:
          return HostError::kNone;
        case TemporaryRefusal::kFails:
          return {failure, {}, win32_message(error)};
      }
    }
    // Every name tried is taken: the directory can take no file of ours, and the file is not
    // written in place for that.
    return refused(HostError::kDirectoryFull);
  }

  // Gives the temporary file `temporary` what the old file `old` has beyond its contents: its
  // access list, its attributes and its creation time. A file system without access lists or
  // without the call skips that part; a refusal for lack of permission means writing in place.
  Copied copy_beyond_contents(HANDLE old, HANDLE temporary, DWORD* failure) {
    const auto outcome = [&](DWORD error) {
      *failure = error;
      if (error == ERROR_SUCCESS || unsupported(error)) return Copied::kAll;
      if (error == ERROR_ACCESS_DENIED || error == ERROR_PRIVILEGE_NOT_HELD) {
        return Copied::kRefused;
      }
      return Copied::kFailed;
    };
    FileDacl dacl;
    FileDacl own;
    DWORD error = calls.get_dacl(old, &dacl);
    if (error == ERROR_SUCCESS) error = calls.get_dacl(temporary, &own);
    // Set only where it differs from what the new file got from its folder: Wine makes an access
    // list of a Unix file's mode, and one set makes a mode of the list that is not the old one.
    if (error == ERROR_SUCCESS && !same_dacl(dacl, own)) error = calls.set_dacl(temporary, dacl);
    if (const Copied copied = outcome(error); copied != Copied::kAll) return copied;
    FILE_BASIC_INFO basic{};
    error = calls.query(old, FileBasicInfo, &basic, sizeof basic);
    if (error == ERROR_SUCCESS) {
      constexpr DWORD kKept =
          FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      FILE_BASIC_INFO given{};
      given.CreationTime = basic.CreationTime;
      // New contents are not yet backed up, whatever the old file's archive attribute said.
      given.FileAttributes = (basic.FileAttributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
      error = calls.set(temporary, FileBasicInfo, &given, sizeof given);
    }
    return outcome(error);
  }

  // Removes a replacement's temporary file, which `folder` holds, and lets go of it.
  void discard_temporary(OpenFile& file, HANDLE folder) {
    if (file.handle != INVALID_HANDLE_VALUE) {
      if (!file.marked_for_removal) {
        file.marked_for_removal = mark_for_removal(file.handle, true) == ERROR_SUCCESS;
      }
      calls.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
    }
    if (!file.marked_for_removal && !file.temporary.empty()) {
      // A file system without the mark takes a removal at the close of an open for it.
      HANDLE removed = INVALID_HANDLE_VALUE;
      if (calls.open_at(folder, file.temporary,
                        {DELETE, kShareAll, FILE_OPEN,
                         FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE,
                         FILE_ATTRIBUTE_NORMAL},
                        &removed) == ERROR_SUCCESS) {
        calls.close(removed);
      }
    }
    file.temporary.clear();
  }
  void discard_temporary(OpenFile& file) { discard_temporary(file, file.folder.get()); }

  // Renames the open temporary file of `file` to its target in one step: the native rename with
  // the semantics that replace a file others hold with delete sharing, where the system has it;
  // else the plain native rename; else, on a file system that renames no handle, the
  // write-through rename by paths, the temporary file closed first. `replacing` false leaves a
  // target that exists as it is (ERROR_ALREADY_EXISTS).
  DWORD rename_temporary(OpenFile& file, bool replacing) {
    const auto rename = [&](ULONG kind, ULONG flags) {
      const std::size_t bytes = file.target.size() * sizeof(wchar_t);
      std::vector<std::uint64_t> buffer(
          (offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t)) / 8 + 1);
      auto* information = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
      std::memcpy(information, &flags, sizeof flags);
      information->RootDirectory = file.folder.get();
      information->FileNameLength = static_cast<DWORD>(bytes);
      std::memcpy(information->FileName, file.target.data(), bytes);
      return calls.set_native(file.handle, kind, information,
                              static_cast<ULONG>(offsetof(FILE_RENAME_INFO, FileName) + bytes));
    };
    if (replacing && !rename_ex_refused) {
      const DWORD error =
          rename(kFileRenameInformationEx, kRenameReplaceIfExists | kRenamePosixSemantics);
      if (!unsupported(error)) return error;
      rename_ex_refused = true;
    }
    const DWORD error = rename(FileRenameInformation, replacing ? kRenameReplaceIfExists : 0);
    if (!unsupported(error)) return error;
    std::wstring folder;
    if (const DWORD unknown = calls.final_path(file.folder.get(), &folder)) return unknown;
    folder = without_final_separators(std::move(folder)) + L'\\';
    calls.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
    return calls.move_file(folder + file.temporary, folder + file.target, replacing);
  }

  // Puts the complete temporary file of `file` in place of its target. The new contents reach
  // the disk before they take the old file's place; until then, and on any failure, the old file
  // stays exactly as it was and the temporary file is removed.
  HostFailure commit_replacement(OpenFile& file) {
    DWORD error = calls.flush(file.handle);
    if (error == ERROR_SUCCESS && file.expected && !still(file)) {
      discard_temporary(file);
      return changed();
    }
    // The temporary file loses its mark for removal only once it is complete, just before it
    // goes in: a run killed between the two leaves it behind, for the next run to remove.
    if (error == ERROR_SUCCESS && file.marked_for_removal) {
      error = mark_for_removal(file.handle, false);
      if (error == ERROR_SUCCESS) file.marked_for_removal = false;
    }
    if (error == ERROR_SUCCESS) {
      error = rename_temporary(file, true);
      // A target that another process holds refuses the rename; an access refusal counts as
      // one, since the target was opened for writing moments before.
      if (error == ERROR_ACCESS_DENIED) error = ERROR_SHARING_VIOLATION;
    }
    if (error != ERROR_SUCCESS) {
      discard_temporary(file);
      return failed(error, FileStep::kClose);
    }
    file.temporary.clear();
    if (file.handle == INVALID_HANDLE_VALUE) return HostError::kNone;
    // The file's metadata, its new name with it, reaches the disk with the flush of its handle.
    error = calls.flush(file.handle);
    give_back_short_name(file);
    const DWORD closed = calls.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
    if (error == ERROR_SUCCESS) error = closed;
    return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
  }

  // Names the complete new file of create_native, where its name is still free: it bears the name
  // only once it is whole and on disk, so that a run killed while it writes leaves no part of it
  // under a name that looks whole.
  HostFailure name_new_file(OpenFile& file) {
    DWORD error = calls.flush(file.handle);
    if (error == ERROR_SUCCESS && file.marked_for_removal) {
      error = mark_for_removal(file.handle, false);
      if (error == ERROR_SUCCESS) file.marked_for_removal = false;
    }
    if (error == ERROR_SUCCESS) error = rename_temporary(file, false);
    if (error != ERROR_SUCCESS) {
      discard_temporary(file);
      if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
        return refused(HostError::kNameTaken);
      }
      return failed(error, FileStep::kClose);
    }
    file.temporary.clear();
    if (file.handle == INVALID_HANDLE_VALUE) return HostError::kNone;
    error = calls.flush(file.handle);
    const DWORD closed = calls.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
    if (error == ERROR_SUCCESS) error = closed;
    return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
  }

  // Whether the file at the target's name is still the one that the caller expects.
  bool still(const OpenFile& file) {
    HANDLE opened = INVALID_HANDLE_VALUE;
    if (calls.open_at(file.folder.get(), file.target,
                      {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                       FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                      &opened) != ERROR_SUCCESS) {
      return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool same = calls.information(opened, &information) == ERROR_SUCCESS &&
                      identity_of(information) == *file.expected;
    calls.close(opened);
    return same;
  }

  // The new file took a short name of its own at the rename; where the old one had another, it
  // is given back, so that a program that knows the file by its short name finds it. That needs
  // the privilege to restore files, which only administrators hold.
  void give_back_short_name(const OpenFile& file) {
    if (file.short_name.empty()) return;
    if (same_text_ignoring_case(short_name_of(file.folder.get(), file.target), file.short_name)) {
      return;
    }
    if (!restore_privilege) {
      restore_privilege = calls.enable_privilege(L"SeRestorePrivilege") == ERROR_SUCCESS;
    }
    if (!*restore_privilege) return;
    // FILE_NAME_INFORMATION: the name's length in bytes, then the name.
    const std::size_t bytes = file.short_name.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer((sizeof(ULONG) + bytes) / 8 + 2);
    const ULONG length = static_cast<ULONG>(bytes);
    std::memcpy(buffer.data(), &length, sizeof length);
    std::memcpy(reinterpret_cast<unsigned char*>(buffer.data()) + sizeof(ULONG),
                file.short_name.data(), bytes);
    calls.set_native(file.handle, FileShortNameInformation, buffer.data(),
                     static_cast<ULONG>(sizeof(ULONG) + bytes));
  }

  // Opens the existing file of `place` for writing: a replacement where it can keep the file as
  // it was, else in place. kFileNotFound, with `place` as it was, where nothing has its name.
  HostFailure open_writable(Place* place, Handle* handle) {
    HANDLE opened = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION information{};
    DWORD type = FILE_TYPE_UNKNOWN;
    if (const HostFailure error = open_existing(place, GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                                                &opened, &information, &type);
        error != HostError::kNone) {
      return error;
    }
    OpenFile file;
    file.handle = opened;
    file.character_device = type == FILE_TYPE_CHAR;
    file.disk = type == FILE_TYPE_DISK;
    // A read-only file refuses, whoever runs the program (Wine as root would write it).
    if (file.disk && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      calls.close(opened);
      return refused(HostError::kAccessDenied);
    }
    // A file with several names, or no disk file, is written in place through `opened`.
    if (file.disk && information.nNumberOfLinks == 1) {
      if (const HostFailure error = begin_replacement(opened, place, &file);
          error != HostError::kNone) {
        calls.close(opened);
        return error;
      }
    }
    file.collected = file.disk && file.temporary.empty();
    *handle = keep(std::move(file));
    return HostError::kNone;
  }

  // Sets up the replacement of the file open as `old` at `place`: its temporary file, with the
  // old file's access list and attributes. Where the file must be written in place, `file` is
  // left as it was; otherwise `old` is closed and `file` writes to the temporary file.
  HostFailure begin_replacement(HANDLE old, Place* place, OpenFile* file) {
    if (const HostFailure error = settle_place(old, place); error != HostError::kNone) return error;
    remove_dead_temporaries(*place);
    OpenFile replacing;
    replacing.disk = true;
    // No room, no handle or no free name for the temporary file: the old file stays as it is.
    if (const HostFailure error = create_temporary(*place, &replacing); error != HostError::kNone) {
      return error;
    }
    // Where the directory takes no new file, the file is written in place.
    if (replacing.temporary.empty()) return HostError::kNone;
    DWORD failure = ERROR_SUCCESS;
    const Copied copied = copy_beyond_contents(old, replacing.handle, &failure);
    if (copied != Copied::kAll) {
      discard_temporary(replacing, place->folder.get());
      return copied == Copied::kRefused ? HostError::kNone : failed(failure, FileStep::kOpen);
    }
    replacing.target = place->name;
    if (place->listable && !is_short_form(place->name)) {
      replacing.short_name = short_name_of(place->folder.get(), place->name);
    }
    replacing.folder = std::move(place->folder);
    calls.close(old);
    *file = std::move(replacing);
    return HostError::kNone;
  }

  // Puts an empty file at `place` (a file there is cut to nothing) and closes it.
  HostFailure create_empty(Place* place) {
    HANDLE created = INVALID_HANDLE_VALUE;
    if (const DWORD error = calls.open_at(
            place->folder.get(), place->name,
            {GENERIC_WRITE, kShareAll, FILE_OPEN_IF, 0, FILE_ATTRIBUTE_NORMAL}, &created)) {
      return failed(error, FileStep::kCreate);
    }
    // An existing file is cut to nothing, as creating a file that exists does on the host; a
    // read-only file or a directory refuses, whoever runs the program (Wine as root would not).
    DWORD type = FILE_TYPE_UNKNOWN;
    BY_HANDLE_FILE_INFORMATION information{};
    if (const HostFailure error = judge(created, &information, &type); error != HostError::kNone) {
      calls.close(created);
      return error;
    }
    if (type == FILE_TYPE_DISK) {
      if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        calls.close(created);
        return refused(HostError::kAccessDenied);
      }
      FILE_END_OF_FILE_INFO empty{};
      if (const DWORD error = calls.set(created, FileEndOfFileInfo, &empty, sizeof empty)) {
        calls.close(created);
        return failed(error, FileStep::kCreate);
      }
    }
    if (const DWORD error = calls.close(created)) return failed(error, FileStep::kClose);
    return HostError::kNone;
  }
};

TemporaryRefusal temporary_refusal(std::uint32_t error, HostError* failure) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return TemporaryRefusal::kNameTaken;
    case ERROR_ACCESS_DENIED:
      return TemporaryRefusal::kWriteInPlace;
    default:
      break;
  }
  *failure = host_error_from_win32(error, {FileStep::kOpen, false, false});
  // The file was found and opened: whatever refused its temporary file, reporting it missing
  // would have open_for_output create it anew, cutting the old contents.
  if (*failure == HostError::kFileNotFound) *failure = HostError::kPathNotFound;
  return TemporaryRefusal::kFails;
}

WindowsFiles::WindowsFiles() : WindowsFiles(system_win32_calls()) {}

WindowsFiles::WindowsFiles(Win32Calls& calls) : table_(std::make_unique<Table>(calls)) {}

WindowsFiles::~WindowsFiles() {
  while (!table_->open.empty()) abandon(table_->open.begin()->first);
  if (table_->directory_lock != INVALID_HANDLE_VALUE) table_->calls.close(table_->directory_lock);
}

namespace {

// The absolute form of `path` as the system makes it; empty when the system refuses the path.
std::wstring full_path_of(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

}  // namespace

// A current directory on a network share without a drive letter has no DOS form; it is taken as
// drive C's, and the operator's guide asks for a mapped drive instead.
char WindowsFiles::current_drive() const {
  const std::wstring directory = full_path_of(L".");
  if (directory.size() >= 2 && directory[1] == L':') {
    const wchar_t letter = directory[0];
    if ((letter >= L'a' && letter <= L'z') || (letter >= L'A' && letter <= L'Z')) {
      return upper_case(static_cast<char>(letter));
    }
  }
  return 'C';
}

std::optional<std::string> WindowsFiles::current_directory(char drive) const {
  drive = upper_case(drive);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  if ((GetLogicalDrives() & (1u << (drive - 'A'))) == 0) return std::nullopt;
  // "X:" alone is the current directory of drive X, which the system keeps for each drive.
  const std::wstring full = full_path_of(std::wstring{static_cast<wchar_t>(drive), L':'});
  if (full.size() < 3 || full[1] != L':') return std::nullopt;
  // A program of the DOS family sees the short form of each name, where the volume keeps one.
  std::wstring shown = full;
  const DWORD needed = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (needed != 0) {
    std::wstring short_form(needed, L'\0');
    const DWORD length = GetShortPathNameW(full.c_str(), short_form.data(), needed);
    if (length != 0 && length < needed) {
      short_form.resize(length);
      shown = short_form;
    }
  }
  std::wstring_view rest(shown);
  rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
  while (rest.ends_with(L'\\')) rest.remove_suffix(1);
  return oem_from_wide(rest);
}

HostFailure WindowsFiles::open_for_reading(std::string_view host_path, Handle* handle) {
  Place place;
  bool device = false;
  if (HostFailure failure =
          table_->resolve_or_open_device(host_path, GENERIC_READ, &place, handle, &device);
      failure.failed() || device) {
    return failure;
  }
  OpenFile file;
  BY_HANDLE_FILE_INFORMATION information{};
  DWORD type = FILE_TYPE_UNKNOWN;
  if (const HostFailure error =
          table_->open_existing(&place, GENERIC_READ, &file.handle, &information, &type);
      error != HostError::kNone) {
    return error;
  }
  file.character_device = type == FILE_TYPE_CHAR;
  file.disk = type == FILE_TYPE_DISK;
  *handle = table_->keep(std::move(file));
  return HostError::kNone;
}

HostFailure WindowsFiles::open_configuration_for_reading(std::string_view host_path,
                                                         Handle* handle) {
  return open_for_reading(host_path, handle);
}

HostFailure WindowsFiles::trust_working_directory() { return HostError::kNone; }

HostFailure WindowsFiles::open_for_writing(std::string_view host_path, Handle* handle) {
  Place place;
  bool device = false;
  if (HostFailure failure =
          table_->resolve_or_open_device(host_path, GENERIC_WRITE, &place, handle, &device);
      failure.failed() || device) {
    return failure;
  }
  return table_->open_writable(&place, handle);
}

HostFailure WindowsFiles::open_for_output(std::string_view host_path, Handle* handle) {
  const HostFailure error = open_for_writing(host_path, handle);
  if (error != HostError::kFileNotFound) return error;
  if (const HostFailure created = create(host_path); created != HostError::kNone) return created;
  return open_for_writing(host_path, handle);
}

HostFailure WindowsFiles::check_output(std::string_view) { return HostError::kNone; }

HostFailure WindowsFiles::check_native_output(std::string_view) { return HostError::kNone; }

std::optional<FileKey> WindowsFiles::key_of(std::string_view host_path) {
  if (device_of(host_path) != DosDevice::kNone) return std::nullopt;
  Place place;
  if (table_->resolve(host_path, &place) != HostError::kNone || !place.device.empty()) {
    return std::nullopt;
  }
  HANDLE handle = INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION information{};
  DWORD type = 0;
  const HostFailure error =
      table_->open_existing(&place, FILE_READ_ATTRIBUTES, &handle, &information, &type);
  if (error == HostError::kNone) {
    table_->calls.close(handle);
    if (type != FILE_TYPE_DISK) return std::nullopt;
    return FileKey{information.dwVolumeSerialNumber,
                   joined(information.nFileIndexHigh, information.nFileIndexLow),
                   {}};
  }
  // A file not there yet: its folder, and the name it would take, as the file system compares
  // names.
  if (error != HostError::kFileNotFound) return std::nullopt;
  // ASCII letters without regard to case; any other unit as it is, in hexadecimal.
  std::string name;
  for (const wchar_t unit : place.name) {
    if (unit < 0x80) {
      name += upper_case(static_cast<char>(unit));
    } else {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      name += '%';
      for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(unit >> shift) & 0xF];
    }
  }
  return FileKey{place.key.volume, place.key.index, name};
}

std::optional<FileKey> WindowsFiles::key_of_native(std::string_view native_path) {
  return key_of(native_path);
}

HostFailure WindowsFiles::create(std::string_view host_path) {
  // A new name takes the spelling that the host gives the names it creates, as on POSIX; an
  // existing file keeps its own.
  const std::size_t name = last_component_start(host_path);
  const std::string spelled =
      std::string(host_path.substr(0, name)) + lower_case(host_path.substr(name));
  Place place;
  Handle handle = -1;
  bool device = false;
  if (HostFailure failure =
          table_->resolve_or_open_device(spelled, GENERIC_WRITE, &place, &handle, &device);
      failure.failed()) {
    return failure;
  }
  if (device) return close(handle);
  return table_->create_empty(&place);
}

HostFailure WindowsFiles::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                               std::size_t* got) {
  OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *got = 0;
  DWORD error = ERROR_SUCCESS;
  const auto read_some = [&](void* into, std::size_t wanted, std::size_t* transferred) {
    DWORD count = 0;
    error = table_->calls.read(file->handle, into, static_cast<DWORD>(wanted), &count);
    *transferred = count;
    // A pipe whose writer has gone is at its end.
    if (error == ERROR_BROKEN_PIPE) error = ERROR_SUCCESS;
    return error == ERROR_SUCCESS;
  };
  if (!file->disk) {
    if (!read_some(buffer, size, got)) {
      return failed(error, FileStep::kRead, file->character_device);
    }
    return HostError::kNone;
  }
  if (!file->ahead.take(buffer, size, got, read_some)) return failed(error, FileStep::kRead);
  return HostError::kNone;
}

HostFailure WindowsFiles::write(Handle handle, const std::uint8_t* data, std::size_t size,
                                std::size_t* stored) {
  OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *stored = 0;
  if (file->collected) {
    file->text.take(data, size);
    *stored = size;
    return HostError::kNone;
  }
  Win32Calls& calls = table_->calls;
  if (file->expected && file->temporary.empty()) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (calls.information(file->handle, &information) != ERROR_SUCCESS ||
        identity_of(information) != *file->expected) {
      return changed();
    }
    file->expected.reset();  // what changes it from now on is this handle's own writing
  }
  if (size == 0) {
    if (!file->disk) return HostError::kNone;
    // Writes go on from where the last one ended, so the file pointer is where the cut is.
    if (const DWORD error = calls.set_end(file->handle)) return failed(error, FileStep::kWrite);
    return HostError::kNone;
  }
  DWORD written = 0;
  if (const DWORD error = calls.write(file->handle, data, static_cast<DWORD>(size), &written)) {
    return failed(error, FileStep::kWrite, file->character_device);
  }
  *stored = written;
  return HostError::kNone;
}

HostFailure WindowsFiles::device_information(Handle handle, bool* character_device) {
  const OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *character_device = file->character_device;
  return HostError::kNone;
}

HostFailure WindowsFiles::set_raw_mode(Handle handle) {
  // Bytes written with WriteFile reach a device as they stand; nothing needs switching.
  return table_->find(handle) == nullptr ? HostError::kOther : HostError::kNone;
}

HostFailure WindowsFiles::close(Handle handle) {
  const auto entry = table_->open.find(handle);
  if (entry == table_->open.end()) return HostError::kOther;
  OpenFile file = std::move(entry->second);
  table_->open.erase(entry);
  Win32Calls& calls = table_->calls;
  if (file.collected) {
    if (file.expected) {
      BY_HANDLE_FILE_INFORMATION information{};
      if (calls.information(file.handle, &information) != ERROR_SUCCESS ||
          identity_of(information) != *file.expected) {
        calls.close(file.handle);
        return changed();
      }
    }
    WindowsInPlaceFile in_place(calls, file.handle);
    DWORD error = put_collected_text(file.text, in_place);
    if (const DWORD closed = calls.close(file.handle); error == ERROR_SUCCESS) error = closed;
    return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
  }
  if (file.temporary.empty()) {
    if (const DWORD error = calls.close(file.handle)) {
      return failed(error, FileStep::kClose, file.character_device);
    }
    return HostError::kNone;
  }
  if (file.created_new) return table_->name_new_file(file);
  return table_->commit_replacement(file);
}

HostFailure WindowsFiles::identify(Handle handle, FileIdentity* identity) {
  const OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  BY_HANDLE_FILE_INFORMATION information{};
  if (const DWORD error = table_->calls.information(file->handle, &information)) {
    return failed(error, FileStep::kRead, file->character_device);
  }
  *identity = identity_of(information);
  return HostError::kNone;
}

HostFailure WindowsFiles::require_unchanged(Handle handle, const FileIdentity& expected) {
  OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  file->expected = expected;
  return HostError::kNone;
}

void WindowsFiles::abandon(Handle handle) {
  const auto entry = table_->open.find(handle);
  if (entry == table_->open.end()) return;
  OpenFile& file = entry->second;
  if (file.temporary.empty()) {
    table_->calls.close(file.handle);
  } else {
    table_->discard_temporary(file);
  }
  table_->open.erase(entry);
}

// The lock file is opened by every run alike, shared, and removed by the system as the last handle
// to it closes, however the process ends; the lock is a byte range of it. A file whose removal is
// pending refuses every open until its last handle closes: it is held still.
HostFailure WindowsFiles::lock_working_directory() {
  if (table_->directory_lock != INVALID_HANDLE_VALUE) return HostError::kNone;
  Place place;
  if (const HostFailure error = table_->resolve(directory_lock_name(), &place);
      error != HostError::kNone) {
    return error;
  }
  Win32Calls& calls = table_->calls;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (const DWORD error =
          calls.open_at(place.folder.get(), place.name,
                        {GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, FILE_OPEN_IF,
                         FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE, FILE_ATTRIBUTE_HIDDEN},
                        &handle)) {
    if (error == ERROR_ACCESS_DENIED) {
      // No lock file and none allowed: the directory takes no new file from this user.
      HANDLE looked = INVALID_HANDLE_VALUE;
      const DWORD found = calls.open_at(place.folder.get(), place.name,
                                        {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                                         FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                                        &looked);
      if (found == ERROR_SUCCESS) calls.close(looked);
      return found == ERROR_FILE_NOT_FOUND ? refused(HostError::kNone)
                                           : refused(HostError::kSharingViolation);
    }
    if (error == ERROR_WRITE_PROTECT) return refused(HostError::kNone);
    return failed(error, FileStep::kOpen);
  }
  if (const DWORD error = calls.lock_first_byte(handle)) {
    calls.close(handle);
    if (error == ERROR_LOCK_VIOLATION) return failed(error, FileStep::kOpen);
    if (unsupported(error)) return refused(HostError::kNone);
    return failed(error, FileStep::kOpen);
  }
  table_->directory_lock = handle;
  return HostError::kNone;
}

HostFailure WindowsFiles::open_native_for_reading(std::string_view native_path, Handle* handle) {
  return open_for_reading(native_path, handle);
}

HostFailure WindowsFiles::open_native_for_output(std::string_view native_path, Handle* handle) {
  Place place;
  bool device = false;
  if (HostFailure failure =
          table_->resolve_or_open_device(native_path, GENERIC_WRITE, &place, handle, &device);
      failure.failed() || device) {
    return failure;
  }
  const HostFailure error = table_->open_writable(&place, handle);
  if (error != HostError::kFileNotFound) return error;
  // Created as it is spelled, then replaced like any other file.
  if (const HostFailure created = table_->create_empty(&place); created != HostError::kNone) {
    return created;
  }
  return table_->open_writable(&place, handle);
}

HostFailure WindowsFiles::create_native(std::string_view native_path, Handle* handle) {
  Place place;
  if (const HostFailure error = table_->resolve(native_path, &place); error != HostError::kNone) {
    return error;
  }
  if (!place.device.empty()) return refused(HostError::kNameTaken);
  // The name is looked at first, so that the caller can choose another before anything is
  // written; the close gives the name only where it is still free.
  Win32Calls& calls = table_->calls;
  HANDLE looked = INVALID_HANDLE_VALUE;
  const DWORD found = calls.open_at(
      place.folder.get(), place.name,
      {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
      &looked);
  if (found == ERROR_SUCCESS) {
    calls.close(looked);
    return refused(HostError::kNameTaken);
  }
  if (found != ERROR_FILE_NOT_FOUND) return failed(found, FileStep::kCreate);
  table_->remove_dead_temporaries(place);
  OpenFile file;
  if (const HostFailure error = table_->create_temporary(place, &file); error != HostError::kNone) {
    return error;
  }
  // A directory that takes no new file from this user takes no new file of this name either.
  if (file.temporary.empty()) return failed(ERROR_ACCESS_DENIED, FileStep::kCreate);
  file.disk = true;
  file.created_new = true;
  file.target = place.name;
  file.folder = std::move(place.folder);
  *handle = table_->keep(std::move(file));
  return HostError::kNone;
}

HostFailure WindowsFiles::remove_native(std::string_view native_path) {
  Place place;
  if (const HostFailure error = table_->resolve(native_path, &place); error != HostError::kNone) {
    return error;
  }
  if (!place.device.empty()) return refused(HostError::kAccessDenied);
  Win32Calls& calls = table_->calls;
  HANDLE removed = INVALID_HANDLE_VALUE;
  if (const DWORD error =
          calls.open_at(place.folder.get(), place.name,
                        {DELETE, kShareAll, FILE_OPEN,
                         FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                        &removed)) {
    return failed(error, FileStep::kClose);
  }
  const DWORD error = table_->mark_for_removal(removed, true);
  calls.close(removed);
  return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
}

}  // namespace host
