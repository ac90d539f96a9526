// Host file services with DOS semantics over the POSIX-shaped seam: a host path names the POSIX
// file that the name lookup finds for it (name_lookup.h), regular files are replaced crash-safely
// (replacement.h), and run as root nothing is opened that another user could have set up for
// root (root_trust.h). The seam is all it calls: over PosixSeam on a POSIX system, and over the
// in-memory fake on every host.
#ifndef HOST_FILES_POSIX_H_
#define HOST_FILES_POSIX_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"

namespace host {

class Seam;
struct ResolvedPath;

class PosixFiles final : public Files {
 public:
  explicit PosixFiles(Seam& seam);
  ~PosixFiles() override;

  // The host knows one drive, C, whose root is "/".
  char current_drive() const override;
  std::optional<std::string> current_directory(char drive) const override;
  HostError open_for_reading(std::string_view host_path, Handle* handle) override;
  HostError open_configuration_for_reading(std::string_view host_path, Handle* handle) override;
  HostError open_for_writing(std::string_view host_path, Handle* handle) override;
  HostError create(std::string_view host_path) override;
  HostError read(Handle handle, std::uint8_t* buffer, std::size_t size, std::size_t* got) override;
  HostError write(Handle handle, const std::uint8_t* data, std::size_t size,
                  std::size_t* stored) override;
  HostError device_information(Handle handle, bool* character_device) override;
  // POSIX devices pass bytes unchanged already: nothing needs switching.
  HostError set_raw_mode(Handle handle) override;
  HostError close(Handle handle) override;
  HostError identify(Handle handle, FileIdentity* identity) override;
  HostError require_unchanged(Handle handle, const FileIdentity& expected) override;
  void abandon(Handle handle) override;
  HostError trust_working_directory() override;
  const FailureNote& last_failure() const override { return last_failure_; }
  HostError lock_working_directory() override;
  HostError open_native_for_reading(std::string_view native_path, Handle* handle) override;
  HostError open_native_for_output(std::string_view native_path, Handle* handle) override;
  HostError create_native(std::string_view native_path, Handle* handle) override;
  HostError remove_native(std::string_view native_path) override;

 private:
  struct State;
  // Keeps what is known of a failure that is being reported.
  void note_failure(std::string host_file, std::string reason);
  // Opens `path` with the seam's `flags` and enters the handle; a directory is refused, and with
  // `regular_only` anything but a regular file.
  HostError open_entered(const std::string& path, unsigned flags, Handle* handle,
                         bool regular_only = false);
  HostError open_resolved_for_reading(std::string_view host_path, bool configuration,
                                      Handle* handle);
  // Notes `error` (unless kNone), the failure of the call under way on `host_file`, with the
  // system's words for it or, where the host decided alone, its own; returns `error`.
  HostError noted(HostError error, const std::string& host_file);
  // The same, for the file that a host path named, as far as it was resolved.
  HostError noted(HostError error, std::string_view host_path, const ResolvedPath& resolved);
  // Run as root: kUntrusted, noted, when root must not rely on the POSIX file `path`.
  HostError refuse_untrusted(const std::string& path, bool file_too);
  // The opens of a POSIX path that names an existing entry.
  HostError open_found_for_reading(const std::string& path, Handle* handle);
  HostError open_found_for_writing(const std::string& path, Handle* handle);
  // kPathNotFound for kFileNotFound where a directory of `path` does not exist.
  HostError missing_file_or_path(const std::string& path, HostError error);

  Seam& seam_;
  std::unique_ptr<State> state_;
  FailureNote last_failure_;
};

}  // namespace host

#endif  // HOST_FILES_POSIX_H_
