#include "host/files_windows.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/ascii.h"
#include "host/error_mapping_windows.h"
#include "host/name_lookup.h"
#include "host/oem_text_windows.h"
#include "host/read_ahead.h"
#include "host/replacement.h"

namespace host {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HostError last_error(FileStep step, bool character_device = false) {
  return host_error_from_win32(GetLastError(), {step, false, character_device});
}

// The class of the saved Win32 error `error`, which becomes the system's last error again, so
// that the failure is told in its words.
HostError from_win32(DWORD error, FileStep step) {
  SetLastError(error);
  return host_error_from_win32(error, {step, false, false});
}

// A guarded file that someone else has changed: no error of the system's.
HostError changed() {
  SetLastError(ERROR_SUCCESS);
  return HostError::kFileChanged;
}

// The absolute form of `path` as the system makes it (with the current directory of the drive
// that the path names); empty when the system refuses the path.
std::wstring full_path_of(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

bool is_separator(char byte) { return byte == '\\' || byte == '/'; }

// The host path as Win32 takes it, with the prefix that lifts the length limit of a path. A path
// that ends in a separator names a directory, never a file of that name, so it is no file to
// open or create: a directory refuses access, anything else is a missing path.
HostError win32_path(std::string_view host_path, std::wstring* path) {
  const std::wstring full = full_path_of(wide_from_oem(host_path));
  if (full.empty()) return last_error(FileStep::kOpen);
  if (!host_path.empty() && is_separator(host_path.back())) {
    const DWORD attributes = GetFileAttributesW(full.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
               ? HostError::kAccessDenied
               : HostError::kPathNotFound;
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

// Where the last component of a host path begins.
std::size_t last_component_start(std::string_view host_path) {
  const std::size_t separator = host_path.find_last_of("\\/:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The device that the last component of a host path names, as the POSIX host decides it.
DosDevice device_of(std::string_view host_path) {
  return device_named(host_path.substr(last_component_start(host_path)));
}

// The path of an open file with the names as the file system spells them, so that a replacement
// takes the old file's own name; `fallback` when the system cannot tell.
std::wstring final_path_of(HANDLE handle, const std::wstring& fallback) {
  const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  if (needed == 0) return fallback;
  std::wstring path(needed, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), needed, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= needed) return fallback;
  path.resize(length);
  return path;
}

const wchar_t* device_name(DosDevice device, bool writing) {
  if (device == DosDevice::kNull) return L"NUL";
  return writing ? L"CONOUT$" : L"CONIN$";
}

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool character_device = false;
  bool disk = false;
  // A replacement writes to `temporary`, which the close puts in place of `target`. While it is
  // marked for removal, the system removes it as its handle closes, however the process ends.
  std::wstring target;
  std::wstring temporary;
  bool marked_for_removal = false;
  // A disk file written in place: its writes are collected and go into the file at the close.
  bool collected = false;
  std::string text;
  bool cut = false;
  // A new file of create_native, at `temporary` until its close: marked for removal until then.
  bool created_new = false;
  ReadAhead ahead;  // for a disk file
  // Set by require_unchanged until the guard has been passed.
  std::optional<host::FileIdentity> expected;
};

// Opens an existing `path`; a directory is refused, as it is without backup semantics.
HostError open_existing(const wchar_t* path, DWORD access, OpenFile* file) {
  const HANDLE opened =
      CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error(FileStep::kOpen);
  file->handle = opened;
  const DWORD type = GetFileType(opened);
  file->character_device = type == FILE_TYPE_CHAR;
  file->disk = type == FILE_TYPE_DISK;
  return HostError::kNone;
}

}  // namespace

struct WindowsFiles::Table {
  explicit Table(Seam& random_source) : seam(random_source) {}

  Seam& seam;  // for the random bytes of temporary names
  std::map<Handle, OpenFile> open;
  HANDLE directory_lock = INVALID_HANDLE_VALUE;
  Handle next = 5;  // after the five handles that a DOS program starts with

  OpenFile* find(Handle handle) {
    const auto entry = open.find(handle);
    return entry == open.end() ? nullptr : &entry->second;
  }

  HostError open_existing_file(const wchar_t* path, DWORD access, Handle* handle) {
    OpenFile file;
    if (const HostError error = open_existing(path, access, &file); error != HostError::kNone) {
      return error;
    }
    *handle = next++;
    open[*handle] = std::move(file);
    return HostError::kNone;
  }
};

namespace {

bool has_one_name(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks == 1;
}

// The file, its size and its last write time (in 100-nanosecond steps since 1601).
std::optional<host::FileIdentity> full_identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  const auto join = [](DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
  };
  const std::uint64_t written =
      join(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime);
  constexpr std::uint64_t kStepsPerSecond = 10'000'000;
  return host::FileIdentity{information.dwVolumeSerialNumber,
                            join(information.nFileIndexHigh, information.nFileIndexLow),
                            join(information.nFileSizeHigh, information.nFileSizeLow),
                            static_cast<std::int64_t>(written / kStepsPerSecond),
                            static_cast<std::uint32_t>(written % kStepsPerSecond * 100)};
}

// Whether the file at `path` is still `expected`.
bool still(const std::wstring& path, const host::FileIdentity& expected) {
  const HANDLE opened = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  const std::optional<host::FileIdentity> now = full_identity_of(opened);
  CloseHandle(opened);
  return now && *now == expected;
}

// Marks the open file for removal by the system when its last handle closes (or takes the mark
// away); false where the file system cannot.
bool mark_for_removal(HANDLE handle, bool removed) {
  FILE_DISPOSITION_INFO disposition{static_cast<BOOLEAN>(removed)};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// Creates the temporary file of a replacement of `target` in its directory under a fresh
// unpredictable name, open to this handle alone and marked for removal until the commit. kNone
// with no temporary file where the file is written in place.
HostError create_temporary(Seam& seam, const std::wstring& target, OpenFile* file) {
  const std::wstring directory = target.substr(0, target.find_last_of(L'\\') + 1);
  HostError failure = HostError::kNone;
  for (int attempt = 0; attempt < kReplacementNameAttempts; ++attempt) {
    const std::wstring temporary = directory + wide_from_oem(fresh_replacement_name(seam, attempt));
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      // Without the mark (a file system that has none) the temporary file is still removed on
      // every failure that the run lives through.
      file->marked_for_removal = mark_for_removal(handle, true);
      file->handle = handle;
      file->target = target;
      file->temporary = temporary;
      return HostError::kNone;
    }
    switch (temporary_refusal(GetLastError(), &failure)) {
      case TemporaryRefusal::kNameTaken:
        continue;
      case TemporaryRefusal::kWriteInPlace:
        return HostError::kNone;
      case TemporaryRefusal::kFails:
        return failure;
    }
  }
  // Every name tried is taken: the directory can take no file of ours, and the file is not
  // written in place for that.
  return HostError::kDirectoryFull;
}

// Writes all of `text` from the start of the file, with as many writes as it takes.
DWORD write_all_from_start(HANDLE handle, const std::string& text) {
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) return GetLastError();
  std::size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + done, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    done += written;
  }
  return ERROR_SUCCESS;
}

// Puts the collected text of a file written in place into it: room for a longer text first
// (the allocation the system gives the file), so that a full disk fails while the old text is
// whole; then the text from the start, the cut to its length and the flush to the disk.
DWORD put_collected_text(const OpenFile& file) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.handle, &size)) return GetLastError();
  const std::uint64_t old_length = static_cast<std::uint64_t>(size.QuadPart);
  const std::uint64_t length =
      file.cut ? file.text.size() : std::max<std::uint64_t>(old_length, file.text.size());
  if (length > old_length) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if (!SetFileInformationByHandle(file.handle, FileAllocationInfo, &allocation,
                                    sizeof allocation)) {
      const DWORD error = GetLastError();
      // A file system that reserves nothing ahead, or Wine, which does not implement the call,
      // leaves the reservation out; the text still goes in.
      if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
          error != ERROR_INVALID_FUNCTION && error != ERROR_CALL_NOT_IMPLEMENTED) {
        return error;
      }
    }
  }
  if (const DWORD error = write_all_from_start(file.handle, file.text)) return error;
  if (length < old_length && !SetEndOfFile(file.handle)) return GetLastError();
  return FlushFileBuffers(file.handle) ? ERROR_SUCCESS : GetLastError();
}

// Removes the temporary file by its name, where the system will not as its handle closes.
void remove_unmarked(const OpenFile& file) {
  if (!file.temporary.empty() && !file.marked_for_removal) DeleteFileW(file.temporary.c_str());
}

// Puts the complete temporary file in place of the target. ReplaceFileW keeps the old file's
// security, attributes and short name; where the file system cannot do that, a write-through
// rename still replaces it in one step. A target that another process holds refuses both alike:
// that refusal is reported as it is, and an access refusal counts as one, since the target was
// opened for writing moments before.
DWORD put_in_place(const std::wstring& temporary, const std::wstring& target) {
  if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return ERROR_SUCCESS;
  }
  switch (const DWORD error = GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return ERROR_SHARING_VIOLATION;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return error;
    default:
      break;
  }
  if (MoveFileExW(temporary.c_str(), target.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return ERROR_SUCCESS;
  }
  return GetLastError();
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

WindowsFiles::WindowsFiles(Seam& seam) : table_(std::make_unique<Table>(seam)) {}

HostError WindowsFiles::noted(HostError error) {
  if (error == HostError::kNone) return error;
  const DWORD code = GetLastError();
  last_failure_ =
      FailureNote{{}, code == ERROR_SUCCESS ? default_reason(error) : win32_message(code)};
  return error;
}

WindowsFiles::~WindowsFiles() {
  while (!table_->open.empty()) abandon(table_->open.begin()->first);
  if (table_->directory_lock != INVALID_HANDLE_VALUE) CloseHandle(table_->directory_lock);
}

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

HostError WindowsFiles::open_for_reading(std::string_view host_path, Handle* handle) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    if (const DosDevice device = device_of(host_path); device != DosDevice::kNone) {
      return table_->open_existing_file(device_name(device, false), GENERIC_READ, handle);
    }
    std::wstring path;
    if (const HostError error = win32_path(host_path, &path); error != HostError::kNone) {
      return error;
    }
    return table_->open_existing_file(path.c_str(), GENERIC_READ, handle);
  }());
}

HostError WindowsFiles::open_configuration_for_reading(std::string_view host_path, Handle* handle) {
  return open_for_reading(host_path, handle);
}

HostError WindowsFiles::trust_working_directory() { return HostError::kNone; }

HostError WindowsFiles::open_for_writing(std::string_view host_path, Handle* handle) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    if (const DosDevice device = device_of(host_path); device != DosDevice::kNone) {
      return table_->open_existing_file(device_name(device, true), GENERIC_WRITE, handle);
    }
    std::wstring path;
    if (const HostError error = win32_path(host_path, &path); error != HostError::kNone) {
      return error;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error(FileStep::kOpen);
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      SetLastError(ERROR_SUCCESS);
      return HostError::kAccessDenied;
    }
    Handle opened = -1;
    if (const HostError error =
            table_->open_existing_file(path.c_str(), GENERIC_READ | GENERIC_WRITE, &opened);
        error != HostError::kNone) {
      return error;
    }
    OpenFile& file = *table_->find(opened);
    // A file with several names, or no disk file, is written in place through `opened`.
    if (file.disk && has_one_name(file.handle)) {
      OpenFile replacing;
      replacing.disk = true;
      if (const HostError error =
              create_temporary(table_->seam, final_path_of(file.handle, path), &replacing);
          error != HostError::kNone) {
        // No room, no handle or no free name for the temporary file: the old file stays as it is.
        abandon(opened);
        return error;
      }
      // Where the directory takes no new file, the file is written in place too.
      if (!replacing.temporary.empty()) {
        CloseHandle(file.handle);
        file = std::move(replacing);
      }
    }
    file.collected = file.disk && file.temporary.empty();
    *handle = opened;
    return HostError::kNone;
  }());
}

HostError WindowsFiles::create(std::string_view host_path) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    Handle handle = -1;
    if (const DosDevice device = device_of(host_path); device != DosDevice::kNone) {
      if (const HostError error =
              table_->open_existing_file(device_name(device, true), GENERIC_WRITE, &handle);
          error != HostError::kNone) {
        return error;
      }
      return close(handle);
    }
    // A new name takes the spelling that the host gives the names it creates, as on POSIX; an
    // existing file keeps its own.
    const std::size_t name = last_component_start(host_path);
    const std::string spelled =
        std::string(host_path.substr(0, name)) + lower_case(host_path.substr(name));
    std::wstring path;
    if (const HostError error = win32_path(spelled, &path); error != HostError::kNone) {
      return error;
    }
    // An existing file is cut to nothing, as creating a file that exists does on the host; a
    // read-only file or a directory refuses, whoever runs the program (Wine as root would not).
    if (const DWORD attributes = GetFileAttributesW(path.c_str());
        attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      SetLastError(ERROR_SUCCESS);
      return HostError::kAccessDenied;
    }
    const HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return last_error(FileStep::kCreate);
    if (!CloseHandle(created)) return last_error(FileStep::kClose);
    return HostError::kNone;
  }());
}

HostError WindowsFiles::read(Handle handle, std::uint8_t* buffer, std::size_t size,
                             std::size_t* got) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    OpenFile* file = table_->find(handle);
    if (file == nullptr) return HostError::kOther;
    *got = 0;
    const auto read_some = [&](void* into, std::size_t wanted, std::size_t* transferred) {
      DWORD count = 0;
      const BOOL done = ReadFile(file->handle, into, static_cast<DWORD>(wanted), &count, nullptr);
      *transferred = count;
      // A pipe whose writer has gone is at its end.
      return done || GetLastError() == ERROR_BROKEN_PIPE;
    };
    if (!file->disk) {
      if (!read_some(buffer, size, got)) return last_error(FileStep::kRead, file->character_device);
      return HostError::kNone;
    }
    if (!file->ahead.take(buffer, size, got, read_some)) return last_error(FileStep::kRead);
    return HostError::kNone;
  }());
}

HostError WindowsFiles::write(Handle handle, const std::uint8_t* data, std::size_t size,
                              std::size_t* stored) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    OpenFile* file = table_->find(handle);
    if (file == nullptr) return HostError::kOther;
    *stored = 0;
    if (file->collected) {
      // Every write so far ends where the next begins: the text is the file from its start.
      if (size == 0) {
        file->cut = true;
      } else {
        file->text.append(reinterpret_cast<const char*>(data), size);
        *stored = size;
      }
      return HostError::kNone;
    }
    if (file->expected && file->temporary.empty()) {
      const std::optional<host::FileIdentity> now = full_identity_of(file->handle);
      if (!now || *now != *file->expected) return changed();
      file->expected.reset();  // what changes it from now on is this handle's own writing
    }
    if (size == 0) {
      if (!file->disk) return HostError::kNone;
      // Writes go on from where the last one ended, so the file pointer is where the cut is.
      return SetEndOfFile(file->handle) ? HostError::kNone : last_error(FileStep::kWrite);
    }
    DWORD written = 0;
    if (!WriteFile(file->handle, data, static_cast<DWORD>(size), &written, nullptr)) {
      return last_error(FileStep::kWrite, file->character_device);
    }
    *stored = written;
    return HostError::kNone;
  }());
}

HostError WindowsFiles::device_information(Handle handle, bool* character_device) {
  const OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  *character_device = file->character_device;
  return HostError::kNone;
}

HostError WindowsFiles::set_raw_mode(Handle handle) {
  // Bytes written with WriteFile reach a device as they stand; nothing needs switching.
  return table_->find(handle) == nullptr ? HostError::kOther : HostError::kNone;
}

HostError WindowsFiles::close(Handle handle) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    const auto entry = table_->open.find(handle);
    if (entry == table_->open.end()) return HostError::kOther;
    OpenFile file = std::move(entry->second);
    table_->open.erase(entry);
    if (file.collected) {
      if (file.expected) {
        const std::optional<host::FileIdentity> now = full_identity_of(file.handle);
        if (!now || *now != *file.expected) {
          CloseHandle(file.handle);
          return changed();
        }
      }
      DWORD error = put_collected_text(file);
      if (!CloseHandle(file.handle) && error == ERROR_SUCCESS) error = GetLastError();
      return from_win32(error, FileStep::kClose);
    }
    if (file.temporary.empty()) {
      return CloseHandle(file.handle) ? HostError::kNone
                                      : last_error(FileStep::kClose, file.character_device);
    }
    if (file.created_new) {
      // On disk before it loses its mark for removal, so that a new file is there whole or not at
      // all.
      DWORD error = FlushFileBuffers(file.handle) ? ERROR_SUCCESS : GetLastError();
      if (error == ERROR_SUCCESS && file.marked_for_removal) {
        if (mark_for_removal(file.handle, false)) {
          file.marked_for_removal = false;
        } else {
          error = GetLastError();
        }
      }
      if (!CloseHandle(file.handle) && error == ERROR_SUCCESS) error = GetLastError();
      if (error != ERROR_SUCCESS) remove_unmarked(file);
      return from_win32(error, FileStep::kClose);
    }
    // The new contents reach the disk before they take the old file's place; until then, and on
    // any failure, the old file stays exactly as it was. The temporary file loses its mark for
    // removal only once it is complete, just before it goes in.
    DWORD error = FlushFileBuffers(file.handle) ? ERROR_SUCCESS : GetLastError();
    if (error == ERROR_SUCCESS && file.marked_for_removal) {
      if (mark_for_removal(file.handle, false)) {
        file.marked_for_removal = false;
      } else {
        error = GetLastError();
      }
    }
    if (!CloseHandle(file.handle) && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS && file.expected && !still(file.target, *file.expected)) {
      remove_unmarked(file);
      return changed();
    }
    if (error == ERROR_SUCCESS) error = put_in_place(file.temporary, file.target);
    if (error != ERROR_SUCCESS) remove_unmarked(file);
    return from_win32(error, FileStep::kClose);
  }());
}

HostError WindowsFiles::identify(Handle handle, FileIdentity* identity) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    const OpenFile* file = table_->find(handle);
    if (file == nullptr) return HostError::kOther;
    const std::optional<FileIdentity> now = full_identity_of(file->handle);
    if (!now) return last_error(FileStep::kRead, file->character_device);
    *identity = *now;
    return HostError::kNone;
  }());
}

HostError WindowsFiles::require_unchanged(Handle handle, const FileIdentity& expected) {
  OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  file->expected = expected;
  return HostError::kNone;
}

void WindowsFiles::abandon(Handle handle) {
  const auto entry = table_->open.find(handle);
  if (entry == table_->open.end()) return;
  CloseHandle(entry->second.handle);
  remove_unmarked(entry->second);
  table_->open.erase(entry);
}

// The lock file is opened by every run alike, shared, and removed by the system as the last handle
// to it closes, however the process ends; the lock is a byte range of it. A file whose removal is
// pending refuses every open until its last handle closes: it is held still.
HostError WindowsFiles::lock_working_directory() {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    if (table_->directory_lock != INVALID_HANDLE_VALUE) return HostError::kNone;
    std::wstring path;
    if (const HostError error = win32_path(kDirectoryLockName, &path); error != HostError::kNone) {
      return error;
    }
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_ACCESS_DENIED) {
        // No lock file and none allowed: the directory takes no new file from this user.
        const bool missing = GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
                             GetLastError() == ERROR_FILE_NOT_FOUND;
        return missing ? HostError::kNone : HostError::kSharingViolation;
      }
      if (error == ERROR_WRITE_PROTECT) return HostError::kNone;
      return from_win32(error, FileStep::kOpen);
    }
    OVERLAPPED first_byte{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &first_byte)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      if (error == ERROR_LOCK_VIOLATION) {
        SetLastError(error);
        return HostError::kSharingViolation;
      }
      if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return HostError::kNone;
      return from_win32(error, FileStep::kOpen);
    }
    table_->directory_lock = handle;
    return HostError::kNone;
  }());
}

HostError WindowsFiles::open_native_for_reading(std::string_view native_path, Handle* handle) {
  return open_for_reading(native_path, handle);
}

HostError WindowsFiles::open_native_for_output(std::string_view native_path, Handle* handle) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    const HostError error = open_for_writing(native_path, handle);
    if (error != HostError::kFileNotFound) return error;
    // Created as it is spelled, then replaced like any other file.
    std::wstring path;
    if (const HostError refused = win32_path(native_path, &path); refused != HostError::kNone) {
      return refused;
    }
    const HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return last_error(FileStep::kCreate);
    if (!CloseHandle(created)) return last_error(FileStep::kClose);
    return open_for_writing(native_path, handle);
  }());
}

HostError WindowsFiles::create_native(std::string_view native_path, Handle* handle) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    std::wstring path;
    if (const HostError error = win32_path(native_path, &path); error != HostError::kNone) {
      return error;
    }
    const HANDLE created = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return HostError::kNameTaken;
      return from_win32(error, FileStep::kCreate);
    }
    OpenFile file;
    file.handle = created;
    file.disk = true;
    file.created_new = true;
    file.temporary = path;
    file.marked_for_removal = mark_for_removal(created, true);
    *handle = table_->next++;
    table_->open[*handle] = std::move(file);
    return HostError::kNone;
  }());
}

HostError WindowsFiles::remove_native(std::string_view native_path) {
  return noted([&]() -> HostError {
    SetLastError(ERROR_SUCCESS);
    std::wstring path;
    if (const HostError error = win32_path(native_path, &path); error != HostError::kNone) {
      return error;
    }
    return DeleteFileW(path.c_str()) ? HostError::kNone : last_error(FileStep::kClose);
  }());
}

}  // namespace host
