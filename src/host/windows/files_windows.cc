#include "host/windows/files_windows.h"

#include <windows.h>

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "host/ascii.h"
#include "host/collected_text.h"
#include "host/name_lookup.h"
#include "host/read_ahead.h"
#include "host/temporary_names.h"
#include "host/windows/error_mapping_windows.h"
#include "host/windows/held_folder_windows.h"
#include "host/windows/oem_text_windows.h"
#include "host/windows/replacement_windows.h"
#include "host/windows/win32_calls_windows.h"

namespace host {

namespace {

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

// A path split into its folder (with its final separator) and its last component.
std::pair<std::wstring, std::wstring> split_path(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L'\\');
  if (separator == std::wstring::npos) return {std::wstring(), path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

struct OpenFile {
  // The file or device as it was opened; none for a replacement, written to its temporary file.
  HANDLE opened = INVALID_HANDLE_VALUE;
  bool character_device = false;
  bool disk = false;
  // A replacement writes to its temporary file, which the close puts in place of the old file.
  std::optional<TemporaryFile> replacement;
  // A disk file written in place: its writes are collected and go into the file at the close.
  bool collected = false;
  CollectedText text;
  // A new file of create_native: written as a temporary file, named at its close.
  bool created_new = false;
  ReadAhead ahead;  // for a disk file
  // Set by require_unchanged until the guard has been passed.
  std::optional<FileIdentity> expected;

  // What reads and writes go to.
  HANDLE handle() const { return replacement ? replacement->handle : opened; }
};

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
  explicit Table(Win32Calls& win32) : calls(win32), replacements(win32) {}

  Win32Calls& calls;
  WindowsReplacements replacements;
  std::map<Handle, OpenFile> open;
  HANDLE directory_lock = INVALID_HANDLE_VALUE;
  Handle next = 5;  // after the five handles that a DOS program starts with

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
                                            FILE_ATTRIBUTE_NORMAL, &file.opened)) {
      return failed(error, FileStep::kOpen);
    }
    DWORD type = FILE_TYPE_UNKNOWN;
    if (const DWORD error = calls.file_type(file.opened, &type)) {
      calls.close(file.opened);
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
    file.opened = opened;
    file.character_device = type == FILE_TYPE_CHAR;
    file.disk = type == FILE_TYPE_DISK;
    // A read-only file refuses, whoever runs the program (Wine as root would write it).
    if (file.disk && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      calls.close(opened);
      return refused(HostError::kAccessDenied);
    }
    // A file with several names, or no disk file, is written in place through `opened`.
    if (file.disk && information.nNumberOfLinks == 1) {
      HostFailure error = settle_place(opened, place);
      if (!error.failed()) error = replacements.begin(opened, *place, &file.replacement);
      if (error.failed()) {
        calls.close(opened);
        return error;
      }
      // A replacement writes to its temporary file alone.
      if (file.replacement) calls.close(std::exchange(file.opened, INVALID_HANDLE_VALUE));
    }
    file.collected = file.disk && !file.replacement;
    *handle = keep(std::move(file));
    return HostError::kNone;
  }

  // Whether a new file can take the name of `place`: kNameTaken where any entry, or a device,
  // has it; the failure of the look where it cannot tell. The name is looked at before anything
  // is written, so that the caller can choose another; the close of the new file gives the name
  // only where it is still free.
  HostFailure name_taken(const Place& place) {
    if (!place.device.empty()) return refused(HostError::kNameTaken);
    HANDLE looked = INVALID_HANDLE_VALUE;
    const DWORD found = calls.open_at(place.folder.get(), place.name,
                                      {FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN,
                                       FILE_OPEN_REPARSE_POINT, FILE_ATTRIBUTE_NORMAL},
                                      &looked);
    if (found == ERROR_SUCCESS) {
      calls.close(looked);
      return refused(HostError::kNameTaken);
    }
    if (found != ERROR_FILE_NOT_FOUND) return failed(found, FileStep::kCreate);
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
          table_->open_existing(&place, GENERIC_READ, &file.opened, &information, &type);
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

// The open for output up to its replacement: the folder found and judged, the file opened as
// open_writable opens it and let go at once. A file not there is one the open creates.
HostFailure WindowsFiles::check_output(std::string_view host_path) {
  if (device_of(host_path) != DosDevice::kNone) return HostError::kNone;
  Place place;
  if (HostFailure failure = table_->resolve(host_path, &place); failure.failed()) return failure;
  if (!place.device.empty()) return HostError::kNone;
  HANDLE opened = INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION information{};
  DWORD type = FILE_TYPE_UNKNOWN;
  HostFailure failure = table_->open_existing(&place, GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                                              &opened, &information, &type);
  if (failure == HostError::kFileNotFound) return HostError::kNone;
  if (failure.failed()) return failure;
  table_->calls.close(opened);
  if (type == FILE_TYPE_DISK && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return refused(HostError::kAccessDenied);
  }
  return HostError::kNone;
}

HostFailure WindowsFiles::check_native_output(std::string_view native_path) {
  return check_output(native_path);
}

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
    error = table_->calls.read(file->handle(), into, static_cast<DWORD>(wanted), &count);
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
  if (file->expected && !file->replacement) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (calls.information(file->opened, &information) != ERROR_SUCCESS ||
        identity_of(information) != *file->expected) {
      return changed();
    }
    file->expected.reset();  // what changes it from now on is this handle's own writing
  }
  if (size == 0) {
    if (!file->disk) return HostError::kNone;
    // Writes go on from where the last one ended, so the file pointer is where the cut is.
    if (const DWORD error = calls.set_end(file->handle())) return failed(error, FileStep::kWrite);
    return HostError::kNone;
  }
  DWORD written = 0;
  if (const DWORD error = calls.write(file->handle(), data, static_cast<DWORD>(size), &written)) {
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
      if (calls.information(file.opened, &information) != ERROR_SUCCESS ||
          identity_of(information) != *file.expected) {
        calls.close(file.opened);
        return changed();
      }
    }
    WindowsInPlaceFile in_place(calls, file.opened);
    DWORD error = put_collected_text(file.text, in_place);
    if (const DWORD closed = calls.close(file.opened); error == ERROR_SUCCESS) error = closed;
    return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
  }
  if (!file.replacement) {
    if (const DWORD error = calls.close(file.opened)) {
      return failed(error, FileStep::kClose, file.character_device);
    }
    return HostError::kNone;
  }
  if (file.created_new) return table_->replacements.name_new_file(*file.replacement);
  return table_->replacements.commit(*file.replacement, file.expected);
}

HostFailure WindowsFiles::identify(Handle handle, FileIdentity* identity) {
  const OpenFile* file = table_->find(handle);
  if (file == nullptr) return HostError::kOther;
  BY_HANDLE_FILE_INFORMATION information{};
  if (const DWORD error = table_->calls.information(file->handle(), &information)) {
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
  if (!file.replacement) {
    table_->calls.close(file.opened);
  } else {
    table_->replacements.discard(*file.replacement);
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
  if (HostFailure failure = table_->resolve(native_path, &place); failure.failed()) return failure;
  if (HostFailure taken = table_->name_taken(place); taken.failed()) return taken;
  OpenFile file;
  if (HostFailure failure = table_->replacements.begin_new_file(place, &file.replacement);
      failure.failed()) {
    return failure;
  }
  file.disk = true;
  file.created_new = true;
  *handle = table_->keep(std::move(file));
  return HostError::kNone;
}

HostFailure WindowsFiles::check_new_native(std::string_view native_path) {
  Place place;
  if (HostFailure failure = table_->resolve(native_path, &place); failure.failed()) return failure;
  return table_->name_taken(place);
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
  const DWORD error = mark_for_removal(calls, removed, true);
  calls.close(removed);
  return error == ERROR_SUCCESS ? HostError::kNone : failed(error, FileStep::kClose);
}

}  // namespace host
