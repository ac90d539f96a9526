// The seam over Windows for the process services: the standard handles, the console and the
// break keys. Files on Windows do not go through a seam (WindowsFiles calls Win32 itself, since
// the system has DOS file semantics of its own), so the path and descriptor calls here serve the
// standard handles 0, 1 and 2 only and report ENOSYS for anything else. The random bytes are the
// system's (for the names of temporary files).
#ifndef HOST_WINDOWS_SEAM_WINDOWS_H_
#define HOST_WINDOWS_SEAM_WINDOWS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/seam.h"

namespace host {

class WindowsSeam : public Seam {
 public:
  WindowsSeam() = default;
  ~WindowsSeam() override;
  WindowsSeam(const WindowsSeam&) = delete;
  WindowsSeam& operator=(const WindowsSeam&) = delete;

  int open(int directory, const std::string& path, unsigned flags, std::uint32_t mode,
           int* fd) override;
  int close(int fd) override;
  int read(int fd, void* buffer, std::size_t size, std::size_t* got) override;
  int write(int fd, const void* data, std::size_t size, std::size_t* written) override;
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
  int removal_refused(int fd, bool* refused) override;
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override;
  int fchmod(int fd, std::uint32_t mode) override;
  int getcwd(std::string* path) override;
  int set_blocking(int fd) override;
  int duplicate(int fd, int* copy) override;
  int link_unnamed(int fd, int directory, const std::string& path) override;
  int lock(int fd) override;
  int list_attributes(int fd, std::vector<std::string>* names) override;
  int get_attribute(int fd, const std::string& name, std::string* value) override;
  int set_attribute(int fd, const std::string& name, const std::string& value) override;
  int remove_attribute(int fd, const std::string& name) override;
  int random_bytes(void* buffer, std::size_t size) override;

  // Windows has no user whose identity is 0 and no switch of identity: a run keeps the rights of
  // the account that started it.
  std::uint32_t effective_user() override { return 1; }
  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) override;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups) override;

  // A standard handle is a terminal when it is a console handle.
  bool isatty(int fd) override;
  int flush_terminal_input(int fd) override;
  // Waits for one key press on the console, Ctrl-C included (console input never echoes what it
  // reads), then restores the console's input mode.
  int read_key_without_echo(int fd) override;
  void sleep_milliseconds(int milliseconds) override;
  LocalTime local_time() override;  // clock_windows.cc
  // A console control handler that ignores Ctrl-C and Ctrl-Break while it is installed.
  void ignore_interrupt() override;
  void restore_interrupt() override;
  // Windows has no broken-pipe signal: a write to a closed pipe simply fails.
  void ignore_broken_pipe() override {}

 private:
  bool interrupt_ignored_ = false;
};

}  // namespace host

#endif  // HOST_WINDOWS_SEAM_WINDOWS_H_
