// The file system seam over the real operating system: each call is the POSIX call of the same
// name, made again when the system interrupts it, and returns 0 or the errno of its failure.
#ifndef HOST_POSIX_FILE_SYSTEM_POSIX_H_
#define HOST_POSIX_FILE_SYSTEM_POSIX_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/file_system_seam.h"
#include "host/posix/system_call_posix.h"

namespace host {

// Descriptors pass through as plain ints: the object keeps no record of them and closes none when
// destroyed, so each one handed out by `open` or `duplicate` is the caller's to close. Its only
// state is the remembered effective user.
class PosixFileSystem : public FileSystemSeam {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  // A copy would carry its own remembered user, which a `switch_identity` on the other object
  // would not clear.
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  int open(int directory, const std::string& path, unsigned flags, std::uint32_t mode,
           int* fd) override;
  int close(int fd) override;
  int read(int fd, void* buffer, std::size_t size, std::size_t* got) override;
  int write(int fd, const void* data, std::size_t size, std::size_t* written) override;
  // Leaves the descriptor's position alone, unlike `write`, and like it may store only part of the
  // data.
  int write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
               std::size_t* written) override;
  int reserve(int fd, std::uint64_t length) override;
  int truncate(int fd, std::uint64_t length) override;
  int fsync(int fd) override;
  int fstat(int fd, FileStatus* status) override;
  int lstat(int directory, const std::string& path, FileStatus* status) override;
  int read_link(int directory, const std::string& path, std::string* target) override;
  int list_directory(int directory, const std::string& path,
                     std::vector<std::string>* names) override;
  int rename(int from_directory, const std::string& from, int to_directory,
             const std::string& to) override;
  int rename_without_replacing(int from_directory, const std::string& from, int to_directory,
                               const std::string& to) override;
  int exchange(int first_directory, const std::string& first, int second_directory,
               const std::string& second) override;
  int unlink(int directory, const std::string& path) override;
  // `*refused` is false both when no flag forbids removal and when the flags cannot be read.
  int removal_refused(int fd, bool* refused) override;
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override;
  int fchmod(int fd, std::uint32_t mode) override;
  int getcwd(std::string* path) override;
  int set_blocking(int fd) override;

  int duplicate(int fd, int* copy) override;
  // Takes a descriptor opened with kOpenUnnamed, or a duplicate of one. It fails with EEXIST where
  // `path` is taken and leaves `fd` open.
  int link_unnamed(int fd, int directory, const std::string& path) override;
  int lock(int fd) override;
  // Replaces `*names` only on success, as `get_attribute` does with `*value`.
  int list_attributes(int fd, std::vector<std::string>* names) override;
  int get_attribute(int fd, const std::string& name, std::string* value) override;
  int set_attribute(int fd, const std::string& name, const std::string& value) override;
  int remove_attribute(int fd, const std::string& name) override;
  int random_bytes(void* buffer, std::size_t size) override;
  void wait_milliseconds(int milliseconds) override { sleep_for_milliseconds(milliseconds); }

  std::uint32_t effective_user() override;
  // `groups` includes the primary group. ENOENT means the user database has no such user. The
  // results are in the form that `switch_identity` takes.
  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) override;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups) override;

 private:
  // Empty until `effective_user` is first called, and again after `switch_identity` has changed
  // the groups.
  std::optional<std::uint32_t> effective_user_;
};

}  // namespace host

#endif  // HOST_POSIX_FILE_SYSTEM_POSIX_H_
