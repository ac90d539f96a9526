#include "host/windows/replacement_windows.h"

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "host/temporary_names.h"
#include "host/windows/error_mapping_windows.h"
#include "host/windows/oem_text_windows.h"
#include "host/windows/win32_calls_windows.h"

namespace host {

namespace {

// The native rename that replaces in one step, with the semantics that let it replace a file that
// others hold open with delete sharing; not every toolchain's headers name them.
constexpr ULONG kFileRenameInformationEx = 65;
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;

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

bool same_dacl(const FileDacl& one, const FileDacl& other) {
  if (one.is_protected != other.is_protected) return false;
  if (one.dacl == nullptr || other.dacl == nullptr) return one.dacl == other.dacl;
  return one.dacl->AclSize == other.dacl->AclSize &&
         std::memcmp(one.dacl, other.dacl, one.dacl->AclSize) == 0;
}

// Calls `each` with every entry of the folder until it returns false; false when the entries
// could not be read to their end.
template <typename Each>
bool for_each_entry(Win32Calls& calls, HANDLE folder, Each each) {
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

std::wstring_view name_of(const FILE_ID_BOTH_DIR_INFO& entry) {
  return {entry.FileName, entry.FileNameLength / sizeof(wchar_t)};
}

// The short name that the file system keeps for `name` in `folder`; empty where it keeps none
// of its own, or the folder's entries cannot be read.
std::wstring short_name_of(Win32Calls& calls, HANDLE folder, std::wstring_view name) {
  std::wstring short_name;
  for_each_entry(calls, folder, [&](const FILE_ID_BOTH_DIR_INFO& entry) {
    if (!same_text_ignoring_case(name_of(entry), name)) return true;
    short_name.assign(entry.ShortName,
                      static_cast<std::size_t>(entry.ShortNameLength) / sizeof(wchar_t));
    return false;
  });
  return short_name;
}

// What became of the old file's access list and attributes on its temporary file.
enum class Copied { kAll, kRefused, kFailed };

// Gives the temporary file `temporary` what the old file `old` has beyond its contents: its
// access list, its attributes and its creation time. A file system without access lists or
// without the call skips that part; a refusal for lack of permission means writing in place.
Copied copy_beyond_contents(Win32Calls& calls, HANDLE old, HANDLE temporary, DWORD* failure) {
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

}  // namespace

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

HostFailure WindowsReplacements::begin(HANDLE old, Place& place,
                                       std::optional<TemporaryFile>* temporary) {
  remove_dead_temporaries(place);
  TemporaryFile replacing;
  // No room, no handle or no free name for the temporary file: the old file stays as it is.
  if (const HostFailure error = create_temporary(place, &replacing); error != HostError::kNone) {
    return error;
  }
  // Where the directory takes no new file, the file is written in place.
  if (replacing.temporary.empty()) return HostError::kNone;
  DWORD failure = ERROR_SUCCESS;
  const Copied copied = copy_beyond_contents(calls_, old, replacing.handle, &failure);
  if (copied != Copied::kAll) {
    discard(replacing, place.folder.get());
    return copied == Copied::kRefused ? HostError::kNone : failed(failure, FileStep::kOpen);
  }
  replacing.target = place.name;
  if (place.listable && !is_short_form(place.name)) {
    replacing.short_name = short_name_of(calls_, place.folder.get(), place.name);
  }
  replacing.folder = std::move(place.folder);
  *temporary = std::move(replacing);
  return HostError::kNone;
}

HostFailure WindowsReplacements::begin_new_file(Place& place,
                                                std::optional<TemporaryFile>* temporary) {
  remove_dead_temporaries(place);
  TemporaryFile file;
  if (const HostFailure error = create_temporary(place, &file); error != HostError::kNone) {
    return error;
  }
  // A directory that takes no new file from this user takes no new file of this name either.
  if (file.temporary.empty()) return failed(ERROR_ACCESS_DENIED, FileStep::kCreate);
  file.target = place.name;
  file.folder = std::move(place.folder);
  *temporary = std::move(file);
  return HostError::kNone;
}

// The new contents reach the disk before they take the old file's place; until then, and on any
// failure, the old file stays exactly as it was and the temporary file is removed.
HostFailure WindowsReplacements::commit(TemporaryFile& file,
                                        const std::optional<FileIdentity>& expected) {
  DWORD error = calls_.flush(file.handle);
  if (error == ERROR_SUCCESS && expected && !still(file, *expected)) {
    discard(file);
    return changed();
  }
  // The temporary file loses its mark for removal only once it is complete, just before it
  // goes in: a run killed between the two leaves it behind, for the next run to remove.
  if (error == ERROR_SUCCESS && file.marked_for_removal) {
    error = mark_for_removal(calls_, file.handle, false);
    if (error == ERROR_SUCCESS) file.marked_for_removal = false;
  }
  if (error == ERROR_SUCCESS) {
    error = rename_temporary(file, true);
    // A target that another process holds refuses the rename; an access refusal counts as
    // one, since the target was opened for writing moments before.
    if (error == ERROR_ACCESS_DENIED) error = ERROR_SHARING_VIOLATION;
  }
  if (error != ERROR_SUCCESS) {
    discard(file);
    return failed(error, FileStep::kClose);
  }
  file.temporary.clear();
  if (file.handle == INVALID_HANDLE_VALUE) return HostError::kNone;
  // The file's metadata, its new name with it, reaches the disk with the flush of its handle.
  error = calls_.flush(file.handle);
  give_back_short_name(file);
  const DWORD closed = calls_.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
  if (error == ERROR_SUCCESS) error = closed;
  return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
}

// The new file bears its name only once it is whole and on disk, so that a run killed while it
// writes leaves no part of it under a name that looks whole.
HostFailure WindowsReplacements::name_new_file(TemporaryFile& file) {
  DWORD error = calls_.flush(file.handle);
  if (error == ERROR_SUCCESS && file.marked_for_removal) {
    error = mark_for_removal(calls_, file.handle, false);
    if (error == ERROR_SUCCESS) file.marked_for_removal = false;
  }
  if (error == ERROR_SUCCESS) error = rename_temporary(file, false);
  if (error != ERROR_SUCCESS) {
    discard(file);
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      return refused(HostError::kNameTaken);
    }
    return failed(error, FileStep::kClose);
  }
  file.temporary.clear();
  if (file.handle == INVALID_HANDLE_VALUE) return HostError::kNone;
  error = calls_.flush(file.handle);
  const DWORD closed = calls_.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
  if (error == ERROR_SUCCESS) error = closed;
  return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
}

void WindowsReplacements::discard(TemporaryFile& file) { discard(file, file.folder.get()); }

// The temporary file is in `folder`, which `file` does not hold yet while its replacement is set
// up.
void WindowsReplacements::discard(TemporaryFile& file, HANDLE folder) {
  if (file.handle != INVALID_HANDLE_VALUE) {
    if (!file.marked_for_removal) {
      file.marked_for_removal = mark_for_removal(calls_, file.handle, true) == ERROR_SUCCESS;
    }
    calls_.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
  }
  if (!file.marked_for_removal && !file.temporary.empty()) {
    // A file system without the mark takes a removal at the close of an open for it.
    HANDLE removed = INVALID_HANDLE_VALUE;
    if (calls_.open_at(folder, file.temporary,
                       {DELETE, kShareAll, FILE_OPEN,
                        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_DELETE_ON_CLOSE,
                        FILE_ATTRIBUTE_NORMAL},
                       &removed) == ERROR_SUCCESS) {
      calls_.close(removed);
    }
  }
  file.temporary.clear();
}

// A writer holds its temporary file open without sharing from its creation until its rename, so
// a temporary file that opens without sharing has no writer. Such a file is left only by a writer
// killed after its file lost its mark for removal, in the moment before its rename.
void WindowsReplacements::remove_dead_temporaries(const Place& place) {
  if (!place.listable || !cleaned_.insert(place.key).second) return;
  std::vector<std::wstring> names;
  for_each_entry(calls_, place.folder.get(), [&](const FILE_ID_BOTH_DIR_INFO& entry) {
    constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((entry.FileAttributes & kNoFile) == 0 &&
        is_made_temporary_name(oem_from_wide(name_of(entry)))) {
      names.emplace_back(name_of(entry));
    }
    return true;
  });
  for (const std::wstring& name : names) {
    HANDLE opened = INVALID_HANDLE_VALUE;
    if (calls_.open_at(place.folder.get(), name,
                       {DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN,
                        FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                       &opened) != ERROR_SUCCESS) {
      continue;  // held by its writer, or gone
    }
    // Looked at again once held: another run may have put something else under the name.
    BY_HANDLE_FILE_INFORMATION information{};
    if (calls_.information(opened, &information) == ERROR_SUCCESS &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      mark_for_removal(calls_, opened, true);
    }
    calls_.close(opened);
  }
}

// The name of a temporary file's `attempt`th try.
std::string WindowsReplacements::fresh_name(int attempt) {
  std::uint64_t value = 0;
  if (calls_.random_bytes(&value, sizeof value) != ERROR_SUCCESS) {
    return fresh_replacement_name(std::nullopt, attempt);
  }
  return fresh_replacement_name(value, attempt);
}

// Creates the temporary file in the folder of `place` under a fresh unpredictable name, open to
// this handle alone and marked for removal until the commit. kNone with no temporary file where
// the file is written in place.
HostFailure WindowsReplacements::create_temporary(const Place& place, TemporaryFile* file) {
  HostError failure = HostError::kNone;
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    const std::wstring name = wide_from_oem(fresh_name(attempt));
    HANDLE created = INVALID_HANDLE_VALUE;
    const DWORD error = calls_.open_at(
        place.folder.get(), name,
        {GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC, 0, FILE_CREATE,
         FILE_NON_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, FILE_ATTRIBUTE_NORMAL},
        &created);
    if (error == ERROR_SUCCESS) {
      // Without the mark (a file system that has none) the temporary file is still removed on
      // every failure that the run lives through.
      file->marked_for_removal = mark_for_removal(calls_, created, true) == ERROR_SUCCESS;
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

// Renames the open temporary file to its target in one step: the native rename with the
// semantics that replace a file others hold with delete sharing, where the system has it; else
// the plain native rename; else, on a file system that renames no handle, the write-through
// rename by paths, the temporary file closed first. `replacing` false leaves a target that exists
// as it is (ERROR_ALREADY_EXISTS).
DWORD WindowsReplacements::rename_temporary(TemporaryFile& file, bool replacing) {
  const auto rename = [&](ULONG kind, ULONG flags) {
    const std::size_t bytes = file.target.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer(
        (offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t)) / 8 + 1);
    auto* information = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    std::memcpy(information, &flags, sizeof flags);
    information->RootDirectory = file.folder.get();
    information->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(information->FileName, file.target.data(), bytes);
    return calls_.set_native(file.handle, kind, information,
                             static_cast<ULONG>(offsetof(FILE_RENAME_INFO, FileName) + bytes));
  };
  if (replacing && !rename_ex_refused_) {
    const DWORD error =
        rename(kFileRenameInformationEx, kRenameReplaceIfExists | kRenamePosixSemantics);
    if (!unsupported(error)) return error;
    rename_ex_refused_ = true;
  }
  const DWORD error = rename(FileRenameInformation, replacing ? kRenameReplaceIfExists : 0);
  if (!unsupported(error)) return error;
  std::wstring folder;
  if (const DWORD unknown = calls_.final_path(file.folder.get(), &folder)) return unknown;
  folder = without_final_separators(std::move(folder)) + L'\\';
  calls_.close(std::exchange(file.handle, INVALID_HANDLE_VALUE));
  return calls_.move_file(folder + file.temporary, folder + file.target, replacing);
}

// Whether the file at the target's name is still the one that the caller expects.
bool WindowsReplacements::still(const TemporaryFile& file, const FileIdentity& expected) {
  HANDLE opened = INVALID_HANDLE_VALUE;
  if (calls_.open_at(file.folder.get(), file.target,
                     {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                      FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                     &opened) != ERROR_SUCCESS) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool same = calls_.information(opened, &information) == ERROR_SUCCESS &&
                    identity_of(information) == expected;
  calls_.close(opened);
  return same;
}

// The new file took a short name of its own at the rename; where the old one had another, it
// is given back, so that a program that knows the file by its short name finds it. That needs
// the privilege to restore files, which only administrators hold.
void WindowsReplacements::give_back_short_name(const TemporaryFile& file) {
  if (file.short_name.empty()) return;
  if (same_text_ignoring_case(short_name_of(calls_, file.folder.get(), file.target),
                              file.short_name)) {
    return;
  }
  if (!restore_privilege_) {
    restore_privilege_ = calls_.enable_privilege(L"SeRestorePrivilege") == ERROR_SUCCESS;
  }
  if (!*restore_privilege_) return;
  // FILE_NAME_INFORMATION: the name's length in bytes, then the name.
  const std::size_t bytes = file.short_name.size() * sizeof(wchar_t);
  std::vector<std::uint64_t> buffer((sizeof(ULONG) + bytes) / 8 + 2);
  const ULONG length = static_cast<ULONG>(bytes);
  std::memcpy(buffer.data(), &length, sizeof length);
  std::memcpy(reinterpret_cast<unsigned char*>(buffer.data()) + sizeof(ULONG),
              file.short_name.data(), bytes);
  calls_.set_native(file.handle, FileShortNameInformation, buffer.data(),
                    static_cast<ULONG>(sizeof(ULONG) + bytes));
}

}  // namespace host
