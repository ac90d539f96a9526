// Host file services on Windows, whose file system has DOS semantics of its own: drives with a
// current directory each, names found without regard to case and by their short names, NUL and
// CON, the read-only attribute. A host path goes to Win32 as it stands, its bytes taken in the OEM
// code page, made absolute by the system and given the \\?\ prefix so that a deep current
// directory is no limit.
//
// A path is named to the system once, as it is opened: its folder is opened and judged, and from
// then on the file is opened, replaced and removed by its name relative to the folder's handle,
// as the POSIX host works on descriptors. A replacement writes a temporary file in that folder
// that holds the old file's access list and attributes, and renames it over the old file in one
// step that replaces (replacement_windows.h).
#ifndef HOST_WINDOWS_FILES_WINDOWS_H_
#define HOST_WINDOWS_FILES_WINDOWS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

class Win32Calls;

class WindowsFiles final : public Files {
 public:
  // Every file call here goes to Win32, through `calls` where a test gives its own.
  WindowsFiles();
  explicit WindowsFiles(Win32Calls& calls);
  ~WindowsFiles() override;

  char current_drive() const override;
  std::optional<std::string> current_directory(char drive) const override;
  HostFailure open_for_reading(std::string_view host_path, Handle* handle) override;
  // Windows has no rule of an owner that root would rely on: these trust what they open.
  HostFailure open_configuration_for_reading(std::string_view host_path, Handle* handle) override;
  HostFailure trust_working_directory() override;
  // Windows has no switch of identity: a run keeps the rights of the account that started it.
  bool become_working_directory_owner(std::string*) override { return true; }
  HostFailure open_for_writing(std::string_view host_path, Handle* handle) override;
  HostFailure open_for_output(std::string_view host_path, Handle* handle) override;
  // The folder found and judged, the file opened for writing and let go: a missing folder, a
  // directory, a read-only file, a file this user may not write or that another program holds
  // without sharing. Windows has no rule of root's to judge, and nothing is kept for the open,
  // which finds the file again. A folder's refusal of a new file is met by the creation alone.
  HostFailure check_output(std::string_view host_path) override;
  HostFailure read(Handle handle, std::uint8_t* buffer, std::size_t size,
                   std::size_t* got) override;
  HostFailure write(Handle handle, const std::uint8_t* data, std::size_t size,
                    std::size_t* stored) override;
  HostFailure device_information(Handle handle, bool* character_device) override;
  HostFailure set_raw_mode(Handle handle) override;
  HostFailure close(Handle handle) override;
  // A replacement here is put in place by its close, with nothing left to settle.
  HostFailure close_for_settling(Handle handle) override { return close(handle); }
  HostFailure settle_replacements(bool) override { return HostError::kNone; }
  HostFailure identify(Handle handle, FileIdentity* identity) override;
  HostFailure require_unchanged(Handle handle, const FileIdentity& expected) override;
  void abandon(Handle handle) override;
  // A native path is a host path that the path rules have not shaped: both go to Win32 as they
  // stand, their bytes in the OEM code page.
  HostFailure open_native_for_reading(std::string_view native_path, Handle* handle) override;
  HostFailure open_native_for_output(std::string_view native_path, Handle* handle) override;
  HostFailure create_native(std::string_view native_path, Handle* handle) override;
  HostFailure remove_native(std::string_view native_path) override;
  HostFailure check_native_output(std::string_view native_path) override;
  HostFailure check_new_native(std::string_view native_path) override;
  // Held through a lock file that its last holder's close removes.
  HostFailure lock_working_directory() override;
  // The volume's serial number and the file's index; a missing file by its folder's and its name
  // in upper case, as the file system compares names.
  std::optional<FileKey> key_of(std::string_view host_path) override;
  std::optional<FileKey> key_of_native(std::string_view native_path) override;

 private:
  struct Table;
  // Creates an empty file (its last component in lower case) and closes it again.
  HostFailure create(std::string_view host_path);
  std::unique_ptr<Table> table_;
};

}  // namespace host

#endif  // HOST_WINDOWS_FILES_WINDOWS_H_
