// An in-memory operating system for tests: a file system of directories, regular files, symbolic
// links, FIFOs and character devices, a working directory, and terminal and signal state. It runs
// as root (no permission checks), records every call it receives, fails chosen calls with a chosen
// errno, and crashes, so that a test can walk a failure or a crash through every step of an
// operation.
//
// An injected EINTR is a call that the system interrupted and the seam made again: the call is
// recorded as if it went through, and does its work, as the seam's contract has it (a close too:
// the real one releases the descriptor whatever it reports).
//
// What survives a crash. The fake keeps, besides the current state, the durable state that a
// machine would find after losing power:
//   - a regular file's durable contents are its contents at its last successful fsync;
//   - a directory's durable entries are its entries (name -> file) at its last successful fsync
//     of a descriptor open on that directory. Creating, renaming, unlinking and linking a name
//     therefore become durable only with a later fsync of the directory holding the name (both
//     directories for a rename); an fsync of the file itself does not make its name durable.
// Everything that the setting-up calls below make is durable at once. Owner, group and mode are
// not rolled back: they stay as they are at the crash.
// crash() replaces the current state as the CrashKind says, closes every descriptor (0, 1 and 2
// open again on the terminal, as for a new process) and drops the files that no name reaches
// then (unlinked files that were still open, files whose names were undone); what it leaves is
// the durable state from then on. It is deterministic: nothing is kept by chance.
#ifndef HOST_TESTING_SEAM_FAKE_H_
#define HOST_TESTING_SEAM_FAKE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/seam.h"

namespace host {

// The calls of the seam that return an errno; these are recorded and can be made to fail.
enum class SeamCall {
  kOpen,
  kClose,
  kRead,
  kWrite,
  kWriteAt,
  kReserve,
  kTruncate,
  kFsync,
  kFstat,
  kLstat,
  kReadLink,
  kListDirectory,
  kRename,
  kExchange,
  kUnlink,
  kRemovalRefused,
  kFchown,
  kFchmod,
  kGetcwd,
  kFlushTerminalInput,
  kReadKey,
  kSetBlocking,
  kDuplicate,
  kLinkUnnamed,
  kLock,
  kListAttributes,
  kGetAttribute,
  kSetAttribute,
  kRemoveAttribute,
  kRandomBytes,
  kUserGroups,
  kSwitchIdentity,
};

const char* seam_call_name(SeamCall call);

// One call as the fake received it. Calls on a descriptor carry the path that it was opened by.
struct SeamRecord {
  SeamCall call = SeamCall::kOpen;
  std::string path;
  // rename, link_unnamed: the new name; exchange: the other; read_link: the target read;
  // attributes: the name
  std::string second_path;
  int fd = -1;
  unsigned flags = 0;    // open: the OpenFlag bits
  std::size_t size = 0;  // read, write: bytes asked for; truncate: the length
  int error = 0;         // the result: 0 or the errno returned
  bool mutated = false;  // the call changed the file system (created, wrote, renamed, ...)
};

enum class DeviceKind {
  kNull,      // reads give end of file, writes are absorbed
  kTerminal,  // reads give queued keys, writes are kept as terminal output
  kFull,      // reads give zero bytes, writes fail with ENOSPC
};

// What a crash keeps of the changes made since the last fsyncs.
enum class CrashKind {
  // Power loss, the pessimistic outcome: every file and directory goes back to its durable
  // state; unsynced data and unsynced name changes are lost.
  kPowerLoss,
  // Names are kept as they are, file contents go back to their durable state: catches a rename
  // that becomes durable before the data it puts in place.
  kNamesKept,
  // The process dies, the system keeps running: everything written is kept, only the descriptors
  // are closed.
  kProcessKill,
};

class FakeSeam : public Seam {
 public:
  // Starts with "/", "/tmp", "/dev/null", "/dev/tty" and "/dev/full", the working directory "/",
  // and descriptors 0, 1 and 2 open on the terminal (writes to 1 are kept as standard output,
  // writes to 2 as standard error).
  FakeSeam();
  ~FakeSeam() override;
  FakeSeam(const FakeSeam&) = delete;
  FakeSeam& operator=(const FakeSeam&) = delete;

  // Setting up. Paths are absolute or relative to the working directory; missing parent
  // directories are made. These calls are not recorded and never fail.
  void add_directory(const std::string& path, std::uint32_t mode = 0755);
  void add_file(const std::string& path, const std::string& bytes, std::uint32_t mode = 0644);
  // Another program rewriting an existing regular file in place: the same file, new contents
  // and a new modification time (the fake's clock advances a microsecond at each write).
  void write_in_place(const std::string& path, const std::string& bytes);
  void add_symbolic_link(const std::string& path, const std::string& target);
  void add_hard_link(const std::string& existing, const std::string& path);
  void add_device(const std::string& path, DeviceKind kind);
  void set_owner(const std::string& path, std::uint32_t owner, std::uint32_t group);
  void set_mode(const std::string& path, std::uint32_t mode);
  void set_working_directory(const std::string& path);
  void set_terminal(int fd, bool is_terminal);
  void queue_keys(const std::string& keys);
  // A FIFO that nobody else has open: an open that may wait never returns (the fake records it
  // in waited_forever() and fails the call with EINTR); a non-blocking open for reading
  // succeeds and reads the end of the file, one for writing fails with ENXIO.
  void add_fifo(const std::string& path);
  void add_attribute(const std::string& path, const std::string& name, const std::string& value);
  // Whether open with kOpenUnnamed works (it does by default) or fails with EOPNOTSUPP.
  void set_unnamed_files(bool supported);
  // A directory that is append-only (chattr +a): it takes new names, but renaming over one of
  // its entries, renaming one away or removing one fails with EPERM; removal_refused tells.
  void set_append_only(const std::string& directory, bool append_only);
  // The values whose bytes random_bytes hands out; a seeded generator by default.
  void set_random_source(std::function<std::uint64_t()> source);
  // The process's identity: user 0 and group 0 by default. switch_identity succeeds for user 0
  // only, as on the real system; user_groups knows the users added here.
  void set_identity(std::uint32_t user, std::uint32_t group);
  void add_user(std::uint32_t user, std::uint32_t primary_group, std::vector<std::uint32_t> groups);
  // What the clock tells: 2026-01-05T04:00:00+01:00 until set otherwise.
  void set_local_time(const LocalTime& time) { local_time_ = time; }

  // Looking at the file system without recording anything. Symbolic links are not followed.
  bool exists(const std::string& path) const;
  std::optional<std::string> contents(const std::string& path) const;  // regular files only
  std::optional<FileStatus> status(const std::string& path) const;
  std::vector<std::string> names_in(const std::string& directory) const;  // sorted
  std::size_t open_descriptors() const;                                   // besides 0, 1 and 2
  std::map<std::string, std::string> attributes(const std::string& path) const;
  bool waited_forever() const { return waited_forever_; }
  std::uint32_t user() const { return user_; }
  std::uint32_t group() const { return group_; }
  const std::vector<std::uint32_t>& groups() const { return groups_; }

  // Failures. `error` is the errno returned in place of the call's work.
  // The n-th recorded call from now fails (1: the next one); with `persistent`, so does every
  // call after it.
  void fail_nth_call(std::size_t n, int error, bool persistent = false);
  // Every call that `rule` gives a nonzero errno for fails with it. The record handed to the rule
  // holds the call's arguments; the rules are asked in the order they were added.
  using FailureRule = std::function<int(const SeamRecord& call)>;
  void add_failure_rule(FailureRule rule);
  void clear_failures();
  // The bytes that regular files may hold in all; a write beyond it stores what fits (a short
  // write) and a write when nothing fits fails with ENOSPC. No limit by default.
  void set_disk_capacity(std::uint64_t bytes);

  // Crashes. crash() crashes now; the system is up again at once.
  void crash(CrashKind kind = CrashKind::kPowerLoss);
  // The n-th recorded call from now (1: the next one) does not happen: the system crashes as it
  // begins, and from then on every call fails with EIO and changes nothing, as if the program
  // went on running on a machine that has gone, until restart(). Seen from the program, its run
  // stopped after n - 1 calls.
  void crash_at_call(std::size_t n, CrashKind kind = CrashKind::kPowerLoss);
  bool down() const { return down_; }
  // Brings the system up after a crash_at_call() crash; the state is what the crash left, the
  // failures and the countdowns are cleared.
  void restart();

  // The record of calls.
  const std::vector<SeamRecord>& records() const { return records_; }
  // The calls that changed the file system, so "nothing was touched" is mutations().empty().
  std::vector<SeamRecord> mutations() const;
  void clear_records() { records_.clear(); }

  // Terminal and process state.
  const std::string& standard_output() const { return standard_output_; }
  const std::string& standard_error() const { return standard_error_; }
  const std::string& terminal_output() const { return terminal_output_; }
  int terminal_input_flushes() const { return terminal_input_flushes_; }
  int keys_read() const { return keys_read_; }
  const std::vector<int>& sleeps() const { return sleeps_; }
  bool interrupt_ignored() const { return interrupt_ignored_; }
  bool broken_pipe_ignored() const { return broken_pipe_ignored_; }

  int open(const std::string& path, unsigned flags, std::uint32_t mode, int* fd) override;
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
  int lstat(const std::string& path, FileStatus* status) override;
  int read_link(const std::string& path, std::string* target) override;
  int list_directory(const std::string& path, std::vector<std::string>* names) override;
  int rename(const std::string& from, const std::string& to) override;
  int exchange(const std::string& first, const std::string& second) override;
  int unlink(const std::string& path) override;
  int removal_refused(const std::string& path, bool* refused) override;
  int fchown(int fd, std::uint32_t owner, std::uint32_t group) override;
  int fchmod(int fd, std::uint32_t mode) override;
  int getcwd(std::string* path) override;
  int set_blocking(int fd) override;

  int duplicate(int fd, int* copy) override;
  int link_unnamed(int fd, const std::string& path) override;
  int lock(int fd) override;
  int list_attributes(int fd, std::vector<std::string>* names) override;
  int get_attribute(int fd, const std::string& name, std::string* value) override;
  int set_attribute(int fd, const std::string& name, const std::string& value) override;
  int remove_attribute(int fd, const std::string& name) override;
  int random_bytes(void* buffer, std::size_t size) override;

  std::uint32_t effective_user() override;
  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) override;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups) override;

  bool isatty(int fd) override;
  int flush_terminal_input(int fd) override;
  int read_key_without_echo(int fd) override;
  void sleep_milliseconds(int milliseconds) override;
  LocalTime local_time() override { return local_time_; }
  void ignore_interrupt() override;
  void restore_interrupt() override;
  void ignore_broken_pipe() override;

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
  struct User {
    std::uint32_t primary_group = 0;
    std::vector<std::uint32_t> groups;
  };
  struct Lookup;

  // Records the call and returns the errno that an injected failure or a crash gives it, or 0.
  int begin(SeamRecord record);
  int begin_on_path(SeamCall call, const std::string& path);
  // Records a call on `fd` and finds its descriptor; null when an injected failure or an unknown
  // descriptor ends the call, with *error set to what the call returns.
  Descriptor* begin_on_descriptor(SeamCall call, int fd, int* error, std::size_t size = 0);
  int finish(int error, bool mutated = false);
  void open_standard_descriptors();
  Lookup look_up(const std::string& path, bool follow_last) const;
  std::shared_ptr<Node> make_node(const std::string& path, std::shared_ptr<Node> node);
  // A node with the next inode number and the clock's time.
  std::shared_ptr<Node> new_node();
  void touch(Node& node);
  std::uint64_t bytes_stored() const;
  // Stores `size` bytes at `offset` of the regular file `node`, as far as the disk capacity
  // allows: *stored bytes; ENOSPC when none fit.
  int store(Node& node, std::uint64_t offset, const char* bytes, std::size_t size,
            std::size_t* stored);
  static FileStatus describe(const Node& node);

  std::shared_ptr<Node> root_;
  std::string working_directory_ = "/";
  std::map<int, Descriptor> descriptors_;
  int descriptions_ = 0;
  int new_descriptor(Descriptor descriptor);
  std::map<int, bool> terminals_;
  std::vector<SeamRecord> records_;
  std::vector<FailureRule> rules_;
  std::size_t countdown_ = 0;
  int countdown_error_ = 0;
  bool countdown_persistent_ = false;
  int persistent_error_ = 0;
  std::optional<std::uint64_t> disk_capacity_;
  static constexpr std::int64_t kClockStepNanoseconds = 1000;
  std::uint64_t next_inode_ = 1;
  std::int64_t clock_nanoseconds_ = std::int64_t{1'700'000'000} * 1'000'000'000;
  std::string standard_output_;
  std::string standard_error_;
  std::string terminal_output_;
  std::string keys_;
  int terminal_input_flushes_ = 0;
  int keys_read_ = 0;
  std::vector<int> sleeps_;
  bool interrupt_ignored_ = false;
  bool interrupt_saved_ = false;
  bool interrupt_ignored_before_ = false;
  bool broken_pipe_ignored_ = false;
  std::size_t crash_countdown_ = 0;
  CrashKind crash_kind_ = CrashKind::kPowerLoss;
  bool down_ = false;
  bool unnamed_files_ = true;
  bool waited_forever_ = false;
  std::function<std::uint64_t()> random_source_;
  std::uint32_t user_ = 0;
  std::uint32_t group_ = 0;
  std::vector<std::uint32_t> groups_;
  std::map<std::uint32_t, User> users_;
  LocalTime local_time_{2026, 1, 5, 4, 0, 0, 60};
};

}  // namespace host

#endif  // HOST_TESTING_SEAM_FAKE_H_
