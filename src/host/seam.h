// The seam under the host services: thin calls into the operating system that decide nothing.
// Every call returns 0 on success or the errno value of its failure; results come back through
// out-parameters. PosixSeam (seam_posix.h) is the real system; FakeSeam (seam_fake.h) is an
// in-memory system for tests that records what was done, fails chosen calls and crashes.
#ifndef HOST_SEAM_H_
#define HOST_SEAM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class FileType { kRegular, kDirectory, kCharacterDevice, kSymbolicLink, kOther };

struct FileStatus {
  FileType type = FileType::kOther;
  std::uint32_t mode = 0;  // permission and set-id bits, 07777
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 1;
  std::uint64_t size = 0;
};

// Flags of Seam::open; combine with |.
enum OpenFlag : unsigned {
  kOpenRead = 1u << 0,
  kOpenWrite = 1u << 1,
  kOpenCreate = 1u << 2,
  kOpenExclusive = 1u << 3,
  kOpenTruncate = 1u << 4,
  kOpenDirectory = 1u << 5,  // a directory, for syncing it
};

class Seam {
 public:
  virtual ~Seam() = default;

  // Files and directories.
  virtual int open(const std::string& path, unsigned flags, std::uint32_t mode, int* fd) = 0;
  virtual int close(int fd) = 0;
  virtual int read(int fd, void* buffer, std::size_t size, std::size_t* got) = 0;
  virtual int write(int fd, const void* data, std::size_t size, std::size_t* written) = 0;
  virtual int truncate(int fd, std::uint64_t length) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fstat(int fd, FileStatus* status) = 0;
  // lstat: a symbolic link is reported as itself.
  virtual int lstat(const std::string& path, FileStatus* status) = 0;
  virtual int read_link(const std::string& path, std::string* target) = 0;
  // The names in a directory, without "." and "..", in no particular order.
  virtual int list_directory(const std::string& path, std::vector<std::string>* names) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int fchown(int fd, std::uint32_t owner, std::uint32_t group) = 0;
  virtual int fchmod(int fd, std::uint32_t mode) = 0;
  virtual int getcwd(std::string* path) = 0;

  // Terminals and the process.
  virtual bool isatty(int fd) = 0;
  // Discards input typed ahead on the terminal `fd`.
  virtual int flush_terminal_input(int fd) = 0;
  // Reads one key from the terminal `fd` with canonical mode, echo and the signal keys off (so
  // the interrupt key is read as a key), then restores the terminal as it was.
  virtual int read_key_without_echo(int fd) = 0;
  virtual void sleep_milliseconds(int milliseconds) = 0;
  // Ignores the interrupt signal from now on, or gives it back the handling it had before.
  virtual void ignore_interrupt() = 0;
  virtual void restore_interrupt() = 0;
  // Ignores SIGPIPE, so that a write to a closed pipe fails instead of ending the process.
  virtual void ignore_broken_pipe() = 0;
};

}  // namespace host

#endif  // HOST_SEAM_H_
