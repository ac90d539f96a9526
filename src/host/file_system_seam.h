// The seam under the POSIX file services: thin calls into a POSIX-shaped file system, and the
// identity of the process that its rights follow, that decide nothing. Every call returns 0 on
// success or the errno value of its failure; results come back through out-parameters. No call
// returns EINTR: a call that the system interrupts is made again, and a close that it interrupts
// counts as done, since the system has released the descriptor (making it again could close a
// descriptor that another open has been given meanwhile). PosixFileSystem (posix/
// file_system_posix.h) is the real system; the fake (tests/fake/fake_seam.h) an in-memory one for
// tests that records what was done, fails chosen calls and crashes. Windows has no such seam: its
// file services call Win32 themselves (windows/win32_calls_windows.h).
#ifndef HOST_FILE_SYSTEM_SEAM_H_
#define HOST_FILE_SYSTEM_SEAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/file_identity.h"

namespace host {

enum class FileType { kRegular, kDirectory, kCharacterDevice, kSymbolicLink, kOther };

struct FileStatus {
  FileType type = FileType::kOther;
  std::uint32_t mode = 0;  // permission and set-id bits, 07777
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 1;
  std::uint64_t size = 0;
  // Which file it is, and when its contents last changed, as finely as the file system keeps it.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
};

// The identity of the file whose status is `status`.
inline FileIdentity identity_of(const FileStatus& status) {
  return FileIdentity{status.device, status.inode, status.size, status.modified_seconds,
                      status.modified_nanoseconds};
}

// Flags of FileSystemSeam::open; combine with |. No open cuts a file: an existing file changes only
// through what is written to it.
enum OpenFlag : unsigned {
  kOpenRead = 1u << 0,
  kOpenWrite = 1u << 1,
  kOpenCreate = 1u << 2,
  kOpenExclusive = 1u << 3,
  kOpenDirectory = 1u << 5,    // a directory, to walk from, list or sync it
  kOpenNonBlocking = 1u << 6,  // the open itself never waits (a FIFO, a device)
  kOpenNoFollow = 1u << 7,     // a symbolic link as the last component is refused (ELOOP)
  // An unnamed regular file in the directory `path`, which vanishes at its close unless
  // link_unnamed names it; with kOpenWrite. EOPNOTSUPP (or EISDIR, EINVAL) where the system or
  // the file system cannot make one, or could not name it later.
  kOpenUnnamed = 1u << 8,
  // With kOpenDirectory: a directory that may be walked from but not listed, for one this user
  // may search and not read (Linux: O_PATH). Calls relative to it work; listing, syncing and
  // locking it fail.
  kOpenSearchOnly = 1u << 9,
};

// The directory that the path of a call starts from when it is relative (POSIX AT_FDCWD): the
// working directory. Every call that takes a path takes a directory beside it, this or a
// descriptor open on a directory, so that a path resolved once can be used from the directory
// that was found, and no later call names its directories again.
inline constexpr int kWorkingDirectory = -100;

class FileSystemSeam {
 public:
  virtual ~FileSystemSeam() = default;

  // Files and directories.
  virtual int open(int directory, const std::string& path, unsigned flags, std::uint32_t mode,
                   int* fd) = 0;
  virtual int close(int fd) = 0;
  virtual int read(int fd, void* buffer, std::size_t size, std::size_t* got) = 0;
  virtual int write(int fd, const void* data, std::size_t size, std::size_t* written) = 0;
  // Writes at `offset`, leaving the descriptor's own offset where it is.
  virtual int write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                       std::size_t* written) = 0;
  // Reserves room on the disk for the regular file open as `fd` to hold `length` bytes, its size
  // unchanged; ENOSPC or EDQUOT when the disk has no such room, EOPNOTSUPP where the file system
  // cannot reserve.
  virtual int reserve(int fd, std::uint64_t length) = 0;
  virtual int truncate(int fd, std::uint64_t length) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fstat(int fd, FileStatus* status) = 0;
  // lstat: a symbolic link is reported as itself.
  virtual int lstat(int directory, const std::string& path, FileStatus* status) = 0;
  virtual int read_link(int directory, const std::string& path, std::string* target) = 0;
  // The names in the directory `path` ("." for `directory` itself), without "." and "..", in no
  // particular order.
  virtual int list_directory(int directory, const std::string& path,
                             std::vector<std::string>* names) = 0;
  virtual int rename(int from_directory, const std::string& from, int to_directory,
                     const std::string& to) = 0;
  // Renames `from` to `to` only while no entry has the name `to`, in one step: EEXIST when one
  // has it.
  virtual int rename_without_replacing(int from_directory, const std::string& from,
                                       int to_directory, const std::string& to) = 0;
  // Swaps the files that two names lead to, in one step; EINVAL where the file system cannot.
  virtual int exchange(int first_directory, const std::string& first, int second_directory,
                       const std::string& second) = 0;
  virtual int unlink(int directory, const std::string& path) = 0;
  // Whether the directory open as `fd` refuses, whatever the permissions, to have an entry
  // renamed over or removed (Linux: append-only or immutable); false where the file system
  // cannot say.
  virtual int removal_refused(int fd, bool* refused) = 0;
  virtual int fchown(int fd, std::uint32_t owner, std::uint32_t group) = 0;
  virtual int fchmod(int fd, std::uint32_t mode) = 0;
  virtual int getcwd(std::string* path) = 0;
  // Clears the non-blocking mode that kOpenNonBlocking gave the descriptor.
  virtual int set_blocking(int fd) = 0;

  // Replacing files.
  // A second descriptor of the same open file, sharing its offset and its lock.
  virtual int duplicate(int fd, int* copy) = 0;
  // Gives the unnamed file open as `fd` the name `path`; EEXIST when the name is taken.
  virtual int link_unnamed(int fd, int directory, const std::string& path) = 0;
  // Takes the exclusive lock of the file open as `fd` without waiting; EWOULDBLOCK while another
  // open of it holds the lock. The lock goes with the last descriptor of that open.
  virtual int lock(int fd) = 0;
  // Extended attributes of the file open as `fd`. ENOTSUP where the file system has none.
  virtual int list_attributes(int fd, std::vector<std::string>* names) = 0;
  virtual int get_attribute(int fd, const std::string& name, std::string* value) = 0;
  virtual int set_attribute(int fd, const std::string& name, const std::string& value) = 0;
  virtual int remove_attribute(int fd, const std::string& name) = 0;
  // Fills `buffer` with unpredictable bytes.
  virtual int random_bytes(void* buffer, std::size_t size) = 0;
  // Waits `milliseconds`, for what another process is doing to a file to show.
  virtual void wait_milliseconds(int milliseconds) = 0;

  // The identity of the process, which the rights of its calls follow.
  virtual std::uint32_t effective_user() = 0;
  // The primary group and the supplementary groups of `user` in the user database; ENOENT when
  // the database has no such user.
  virtual int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                          std::vector<std::uint32_t>* groups) = 0;
  // Becomes `user` with `group` and the supplementary `groups` for good: real, effective and
  // saved identities alike.
  virtual int switch_identity(std::uint32_t user, std::uint32_t group,
                              const std::vector<std::uint32_t>& groups) = 0;
};

}  // namespace host

#endif  // HOST_FILE_SYSTEM_SEAM_H_
