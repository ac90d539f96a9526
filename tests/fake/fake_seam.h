// The in-memory operating system that tests run over, as a file system seam and a process seam at
// once: the fault layers (fault_seam.h) stacked over the memory seam (memory_seam.h) and its
// process (fake_process.h). Every call of either seam goes through its fault layer, which records
// it in the one record of calls, fails it or crashes the memory seam at it as the test asked, and
// on to the memory seam or the process, which does its work; the set-up and the looks of the
// memory seam and of its process are theirs, passed on unrecorded. The contract of each part is
// in its header.
#ifndef FAKE_FAKE_SEAM_H_
#define FAKE_FAKE_SEAM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake/crash_kind.h"
#include "fake/fault_seam.h"
#include "fake/memory_seam.h"

namespace host {

namespace internal {
// Holds the memory seam, so that it is made before the fault layers over it.
struct MemoryBelow {
  MemorySeam memory;
};
}  // namespace internal

class FakeSeam : private internal::MemoryBelow,
                 public Faults,
                 public FaultFileSystem,
                 public FaultProcess {
 public:
  FakeSeam();

  // Setting up (memory_seam.h); not recorded, never failing.
  void add_directory(const std::string& path, std::uint32_t mode = 0755) {
    memory.add_directory(path, mode);
  }
  void add_file(const std::string& path, const std::string& bytes, std::uint32_t mode = 0644) {
    memory.add_file(path, bytes, mode);
  }
  void write_in_place(const std::string& path, const std::string& bytes) {
    memory.write_in_place(path, bytes);
  }
  void add_symbolic_link(const std::string& path, const std::string& target) {
    memory.add_symbolic_link(path, target);
  }
  void remove(const std::string& path) { memory.remove(path); }
  void add_hard_link(const std::string& existing, const std::string& path) {
    memory.add_hard_link(existing, path);
  }
  void add_device(const std::string& path, MemoryDevice kind) { memory.add_device(path, kind); }
  void set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group) {
    memory.set_owner(path, owner, group);
  }
  void set_mode(const std::string& path, std::uint32_t mode) { memory.set_mode(path, mode); }
  void set_working_directory(const std::string& path) { memory.set_working_directory(path); }
  void add_fifo(const std::string& path) { memory.add_fifo(path); }
  void add_attribute(const std::string& path, const std::string& name, const std::string& value) {
    memory.add_attribute(path, name, value);
  }
  void set_unnamed_files(bool supported) { memory.set_unnamed_files(supported); }
  void set_append_only(const std::string& directory, bool append_only) {
    memory.set_append_only(directory, append_only);
  }
  void set_random_source(std::function<std::uint64_t()> source) {
    memory.set_random_source(std::move(source));
  }
  void set_disk_capacity(std::uint64_t bytes) { memory.set_disk_capacity(bytes); }

  // Looking at the file system (memory_seam.h).
  bool exists(const std::string& path) const { return memory.exists(path); }
  std::optional<std::string> contents(const std::string& path) const {
    return memory.contents(path);
  }
  std::optional<FileStatus> status(const std::string& path) const { return memory.status(path); }
  std::vector<std::string> names_in(const std::string& directory) const {
    return memory.names_in(directory);
  }
  std::size_t open_descriptors() const { return memory.open_descriptors(); }
  std::size_t open_file_descriptors() const { return memory.open_file_descriptors(); }
  std::map<std::string, std::string> attributes(const std::string& path) const {
    return memory.attributes(path);
  }
  bool waited_forever() const { return memory.waited_forever(); }

  // Crashes the memory seam now; the system is up again at once.
  void crash(CrashKind kind = CrashKind::kPowerLoss) { memory.crash(kind); }

  // The standard streams, the terminal, the signals and the identity of the process
  // (fake_process.h).
  void set_terminal(int stream, bool is_terminal) {
    fake_process().set_terminal(stream, is_terminal);
  }
  void queue_keys(const std::string& keys) { fake_process().queue_keys(keys); }
  void set_identity(std::uint32_t user, std::uint32_t group) {
    fake_process().set_identity(user, group);
  }
  void add_user(std::uint32_t user, std::uint32_t primary_group,
                std::vector<std::uint32_t> groups) {
    fake_process().add_user(user, primary_group, std::move(groups));
  }
  std::uint32_t user() const { return fake_process().user(); }
  std::uint32_t group() const { return fake_process().group(); }
  const std::vector<std::uint32_t>& groups() const { return fake_process().groups(); }
  const std::string& standard_output() const { return fake_process().standard_output(); }
  const std::string& standard_error() const { return fake_process().standard_error(); }
  const std::string& terminal_output() const { return fake_process().terminal_output(); }
  int terminal_input_flushes() const { return fake_process().terminal_input_flushes(); }
  int keys_read() const { return fake_process().keys_read(); }
  const std::vector<int>& sleeps() const { return fake_process().sleeps(); }
  bool interrupt_ignored() const { return fake_process().interrupt_ignored(); }
  bool broken_pipe_ignored() const { return fake_process().broken_pipe_ignored(); }

 private:
  FakeProcess& fake_process() { return memory.process(); }
  const FakeProcess& fake_process() const { return memory.process(); }
};

}  // namespace host

#endif  // FAKE_FAKE_SEAM_H_
