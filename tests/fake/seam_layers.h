// Forwarding bases for layers over the seams in tests, as a wrapper of an environment forwards
// once: each passes every call of its seam to the seam below, and every call that reports an
// errno through one function, around(), with the call described as a SeamRecord. A layer (the
// fault layer, fault_seam.h) overrides around() alone; the calls that report no errno pass
// straight through.
#ifndef FAKE_SEAM_LAYERS_H_
#define FAKE_SEAM_LAYERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "fake/seam_record.h"
#include "host/file_system_seam.h"
#include "host/process_seam.h"

namespace host {

// The call below, as around() is handed it: it makes the call on the seam below and enters in
// the record what the call gave back (open's descriptor, read_link's target). It refers to the
// forwarder's own callable, and lives only as long as around() runs.
class CallBelow {
 public:
  template <typename Call>
  CallBelow(Call&& call)  // NOLINT(google-explicit-constructor): made at each forwarder
      : call_(&call), invoke_([](void* made, SeamRecord& record) {
          return (*static_cast<std::remove_reference_t<Call>*>(made))(record);
        }) {}

  int operator()(SeamRecord& record) const { return invoke_(call_, record); }

 private:
  void* call_;
  int (*invoke_)(void*, SeamRecord&);
};

class FileSystemLayer : public FileSystemSeam {
 public:
  explicit FileSystemLayer(FileSystemSeam& below) : below_(below) {}
  FileSystemLayer(const FileSystemLayer&) = delete;
  FileSystemLayer& operator=(const FileSystemLayer&) = delete;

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
  void wait_milliseconds(int milliseconds) override { below_.wait_milliseconds(milliseconds); }
  std::uint32_t effective_user() override { return below_.effective_user(); }
  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) override;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups) override;

 protected:
  // Each call that reports an errno, described by `call`: by default, made below.
  virtual int around(SeamRecord& call, CallBelow below) { return below(call); }

 private:
  FileSystemSeam& below_;
};

class ProcessLayer : public ProcessSeam {
 public:
  explicit ProcessLayer(ProcessSeam& below) : below_(below) {}
  ProcessLayer(const ProcessLayer&) = delete;
  ProcessLayer& operator=(const ProcessLayer&) = delete;

  int write_standard(StandardStream stream, const void* data, std::size_t size,
                     std::size_t* written) override;
  int close_standard(StandardStream stream) override;
  bool is_terminal(StandardStream stream) override { return below_.is_terminal(stream); }
  int flush_terminal_input(StandardStream stream) override;
  int read_key_without_echo(StandardStream stream) override;
  void sleep_milliseconds(int milliseconds) override { below_.sleep_milliseconds(milliseconds); }
  LocalTime local_time() override { return below_.local_time(); }
  void ignore_interrupt() override { below_.ignore_interrupt(); }
  void restore_interrupt() override { below_.restore_interrupt(); }
  void ignore_broken_pipe() override { below_.ignore_broken_pipe(); }

 protected:
  virtual int around(SeamRecord& call, CallBelow below) { return below(call); }

 private:
  ProcessSeam& below_;
};

}  // namespace host

#endif  // FAKE_SEAM_LAYERS_H_
