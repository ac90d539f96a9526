// An in-memory operating system for tests: a file system of directories, regular files, symbolic
// links, FIFOs and character devices, a working directory, and the process around it
// (fake_process.h), whose identity its calls follow. It runs as root (no permission checks), and
// each call does what the system would: nothing here is recorded, and no call fails but as the
// system would fail it. The fault layers (fault_seam.h) over it and its process record the calls,
// fail chosen ones and crash it at a chosen call; FakeSeam (fake_seam.h) is them stacked.
//
// What survives a crash. The memory seam keeps, besides the current state, the durable state that
// a machine would find after losing power:
//   - a regular file's durable contents are its contents at its last successful fsync;
//   - a directory's durable entries are its entries (name -> file) at its last successful fsync
//     of a descriptor open on that directory. Creating, renaming, unlinking and linking a name
//     therefore become durable only with a later fsync of the directory holding the name (both
//     directories for a rename); an fsync of the file itself does not make its name durable.
// Everything that the setting-up calls below make is durable at once. Owner, group and mode are
// not rolled back: they stay as they are at the crash.
// crash() replaces the current state as the CrashKind says, closes every descriptor (0, 1 and 2
// open again on the terminal, and the process's standard streams with them, as for a new process)
// and drops the files that no name reaches then (unlinked files that were still open, files whose
// names were undone); what it leaves is the durable state from then on. It is deterministic:
// nothing is kept by chance.
#ifndef FAKE_MEMORY_SEAM_H_
#define FAKE_MEMORY_SEAM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake/crash_kind.h"
#include "fake/fake_process.h"
#include "host/file_system_seam.h"

namespace host {

// The in-memory character devices.
enum class MemoryDevice {
  kNull,      // reads give end of file, writes are absorbed
  kTerminal,  // reads give queued keys, writes are kept as terminal output
  kFull,      // reads give zero bytes, writes fail with ENOSPC
};

class MemorySeam : public FileSystemSeam {
 public:
  // Starts with "/", "/tmp", "/dev/null", "/dev/tty" and "/dev/full", the working directory "/",
  // and descriptors 0, 1 and 2 open on the terminal (writes to 1 are kept as standard output,
  // writes to 2 as standard error).
  MemorySeam();
  ~MemorySeam() override;
  MemorySeam(const MemorySeam&) = delete;
  MemorySeam& operator=(const MemorySeam&) = delete;

  // Setting up. Paths are absolute or relative to the working directory; missing parent
  // directories are made. These calls never fail.
  void add_directory(const std::string& path, std::uint32_t mode = 0755);
  void add_file(const std::string& path, const std::string& bytes, std::uint32_t mode = 0644);
  // Another program rewriting an existing regular file in place: the same file, new contents
  // and a new modification time (the file system's clock advances a microsecond at each write).
  void write_in_place(const std::string& path, const std::string& bytes);
  void add_symbolic_link(const std::string& path, const std::string& target);
  // Another program removing a name (an unlink, or the first half of a replacement by rename).
  void remove(const std::string& path);
  void add_hard_link(const std::string& existing, const std::string& path);
  void add_device(const std::string& path, MemoryDevice kind);
  void set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group);
  void set_mode(const std::string& path, std::uint32_t mode);
  void set_working_directory(const std::string& path);
  // A FIFO that nobody else has open: an open that may wait never returns (the seam notes it in
  // waited_forever() and fails the call with EINTR); a non-blocking open for reading succeeds and
  // reads the end of the file, one for writing fails with ENXIO.
  void add_fifo(const std::string& path);
  void add_attribute(const std::string& path, const std::string& name, const std::string& value);
  // Whether open with kOpenUnnamed works (it does by default) or fails with EOPNOTSUPP.
  void set_unnamed_files(bool supported);
  // A directory that is append-only (chattr +a): it takes new names, but renaming over one of
  // its entries, renaming one away or removing one fails with EPERM; removal_refused tells.
  void set_append_only(const std::string& directory, bool append_only);
  // The values whose bytes random_bytes hands out; a seeded generator by default.
  void set_random_source(std::function<std::uint64_t()> source);
  // The bytes that regular files may hold in all; a write beyond it stores what fits (a short
  // write) and a write when nothing fits fails with ENOSPC. No limit by default.
  void set_disk_capacity(std::uint64_t bytes);

  // Looking at the file system. Symbolic links are not followed.
  bool exists(const std::string& path) const;
  std::optional<std::string> contents(const std::string& path) const;  // regular files only
  std::optional<FileStatus> status(const std::string& path) const;
  std::vector<std::string> names_in(const std::string& directory) const;  // sorted
  std::size_t open_descriptors() const;                                   // besides 0, 1 and 2
  // Those open on anything but a directory: what a run of the host services keeps open between
  // its calls is the directories it walked, which it closes at its end.
  std::size_t open_file_descriptors() const;
  std::map<std::string, std::string> attributes(const std::string& path) const;
  bool waited_forever() const { return waited_forever_; }
  // The path that the descriptor `fd` was opened by; empty when no such descriptor is open.
  std::string path_of(int fd) const;
  // How many calls so far have succeeded in changing the file system (created, wrote, renamed,
  // ...): the fault layer takes a call that moved it for a mutation.
  std::uint64_t changes() const { return changes_; }

  // Crashes now; the system is up again at once.
  void crash(CrashKind kind = CrashKind::kPowerLoss);

  // The process: its standard streams, terminal, signals and identity.
  FakeProcess& process() { return process_; }
  const FakeProcess& process() const { return process_; }

  // A descriptor opened with a directory and a relative path carries the directory's path and
  // the path joined (path_of), for the records; the lookup itself starts at the directory that
  // the descriptor holds, wherever its name has gone since.
  int open(int directory, const std::string& path, unsigned flags, std::uint32_t mode,
           int* fd) override;
  // Like Linux, a close releases the descriptor whatever it reports.
  int close(int fd) override;
  int read(int fd, void* buffer, std::size_t size, std::size_t* got) override;
  int write(int fd, const void* data, std::size_t size, std::size_t* written) override;
  int write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
               std::size_t* written) override;
  // Fails with ENOSPC where the disk capacity leaves no room for the growth to `length`;
  // nothing is held back for it afterwards, since nothing else writes in between in a test.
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
  // Waits no time: the pause is noted among the process's sleeps.
  void wait_milliseconds(int milliseconds) override { process_.sleep_milliseconds(milliseconds); }

  std::uint32_t effective_user() override { return process_.user(); }
  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) override;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups) override;

 private:
  struct Node;
  struct Descriptor {
    std::shared_ptr<Node> node;
    std::string path;
    unsigned flags = 0;
    std::uint64_t offset = 0;
    bool holds_lock = false;
    int description = 0;  // descriptors made by duplicate() share the open file and its lock
  };
  struct Lookup;

  Descriptor* find(int fd);
  // 0, counting a change of the file system when `changed`.
  int done(bool changed = true);
  void open_standard_descriptors();
  Lookup look_up(const std::string& path, bool follow_last) const;
  // From `directory` (kWorkingDirectory or a descriptor open on a directory) where `path` is
  // relative.
  Lookup look_up(int directory, const std::string& path, bool follow_last) const;
  std::shared_ptr<Node> parent_of(const std::shared_ptr<Node>& node) const;
  // Enters `node` as `name` in `directory`, which holds it from then on.
  static void place(const std::shared_ptr<Node>& directory, const std::string& name,
                    std::shared_ptr<Node> node);
  // The path that `path` from `directory` names, for the records: joined to the working
  // directory's, or to the path that the directory's descriptor was opened by.
  std::string full_path(int directory, const std::string& path) const;
  std::shared_ptr<Node> make_node(const std::string& path, std::shared_ptr<Node> node);
  // A node with the next inode number and the clock's time.
  std::shared_ptr<Node> new_node();
  void touch(Node& node);
  std::uint64_t bytes_stored() const;
  // Stores `size` bytes at `offset` of the regular file `node`, as far as the disk capacity
  // allows: *stored bytes; ENOSPC when none fit.
  int store(Node& node, std::uint64_t offset, const char* bytes, std::size_t size,
            std::size_t* stored);
  int new_descriptor(Descriptor descriptor);
  static FileStatus describe(const Node& node);

  std::shared_ptr<Node> root_;
  std::string working_directory_ = "/";
  std::map<int, Descriptor> descriptors_;
  int descriptions_ = 0;
  std::uint64_t changes_ = 0;
  std::optional<std::uint64_t> disk_capacity_;
  static constexpr std::int64_t kClockStepNanoseconds = 1000;
  std::uint64_t next_inode_ = 1;
  std::int64_t clock_nanoseconds_ = std::int64_t{1'700'000'000} * 1'000'000'000;
  bool unnamed_files_ = true;
  bool waited_forever_ = false;
  std::function<std::uint64_t()> random_source_;
  FakeProcess process_;
};

}  // namespace host

#endif  // FAKE_MEMORY_SEAM_H_
