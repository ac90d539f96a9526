// A fault layer over any seam, for tests: it passes every call on to the seam below it and
// records it, fails chosen calls with a chosen errno in place of their work, and crashes the
// system below as a chosen call begins, so that a test can walk a failure or a crash through
// every step of an operation. FakeSeam (seam_fake.h) stacks it over the memory seam.
//
// An injected EINTR is a call that the system interrupted and the seam made again: the call is
// recorded as if it went through, and does its work, as the seam's contract has it (a close too:
// the real one releases the descriptor whatever it reports). Any other injected failure of a
// close still releases the descriptor below, as the system does.
#ifndef FAKE_FAULT_SEAM_H_
#define FAKE_FAULT_SEAM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fake/crash_kind.h"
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
  kRenameWithoutReplacing,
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

// One call as the fault layer received it. Calls on a descriptor carry the path that it was
// opened by; a path relative to a directory descriptor is recorded joined to that directory's.
struct SeamRecord {
  SeamCall call = SeamCall::kOpen;
  std::string path;
  // The directory the call's path was taken from (kWorkingDirectory or a descriptor), and the path
  // as the call gave it.
  int directory = kWorkingDirectory;
  std::string given;
  // rename, rename_without_replacing, link_unnamed: the new name; exchange: the other; read_link:
  // the target read; attributes: the name
  std::string second_path;
  int fd = -1;
  unsigned flags = 0;    // open: the OpenFlag bits
  std::size_t size = 0;  // read, write: bytes asked for; truncate: the length
  int error = 0;         // the result: 0 or the errno returned
  bool mutated = false;  // the call changed the file system (created, wrote, renamed, ...)
};

class FaultSeam : public Seam {
 public:
  // What the layer asks of the system below beyond its calls, where that system can tell it.
  struct Below {
    // Crashes the system below as crash_at_call's call begins; without it, the calls from then
    // on fail all the same, the system below untouched.
    std::function<void(CrashKind)> crash;
    // How many calls so far have succeeded in changing its file system: a record is a mutation
    // when its call moved the count. Without it none is.
    std::function<std::uint64_t()> changes;
    // The path that a descriptor was opened by, for the records of calls on it; without it they
    // carry none.
    std::function<std::string(int fd)> path_of;
  };

  FaultSeam(Seam& below, Below below_hooks);
  FaultSeam(const FaultSeam&) = delete;
  FaultSeam& operator=(const FaultSeam&) = delete;

  // Failures. `error` is the errno returned in place of the call's work.
  // The n-th recorded call from now fails (1: the next one); with `persistent`, so does every
  // call after it.
  void fail_nth_call(std::size_t n, int error, bool persistent = false);
  // Every call that `rule` gives a nonzero errno for fails with it. The record handed to the rule
  // holds the call's arguments; the rules are asked in the order they were added.
  using FailureRule = std::function<int(const SeamRecord& call)>;
  void add_failure_rule(FailureRule rule);
  void clear_failures();

  // Crashes at a call. The n-th recorded call from now (1: the next one) does not happen: the
  // system below crashes as it begins, and from then on every call fails with EIO and changes
  // nothing, as if the program went on running on a machine that has gone, until restart(). Seen
  // from the program, its run stopped after n - 1 calls.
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

  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) override;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups) override;
  int flush_terminal_input(int fd) override;
  int read_key_without_echo(int fd) override;

  // Passed on, neither recorded nor failed: they report no errno.
  std::uint32_t effective_user() override { return below_.effective_user(); }
  bool isatty(int fd) override { return below_.isatty(fd); }
  void sleep_milliseconds(int milliseconds) override { below_.sleep_milliseconds(milliseconds); }
  LocalTime local_time() override { return below_.local_time(); }
  void ignore_interrupt() override { below_.ignore_interrupt(); }
  void restore_interrupt() override { below_.restore_interrupt(); }
  void ignore_broken_pipe() override { below_.ignore_broken_pipe(); }

 private:
  // Records the call and returns the errno that an injected failure or a crash gives it, or 0.
  int begin(SeamRecord record);
  // Records the call and, unless a failure or a crash ends it there, makes it below; the record
  // takes its result.
  template <typename Call>
  int through(SeamRecord record, Call call);
  SeamRecord on_path(SeamCall call, int directory, const std::string& path) const;
  // `path` from `directory`, as the records give it.
  std::string joined(int directory, const std::string& path) const;
  SeamRecord on_descriptor(SeamCall call, int fd, std::size_t size = 0) const;

  Seam& below_;
  Below hooks_;
  std::vector<SeamRecord> records_;
  std::vector<FailureRule> rules_;
  std::size_t countdown_ = 0;
  int countdown_error_ = 0;
  bool countdown_persistent_ = false;
  int persistent_error_ = 0;
  std::size_t crash_countdown_ = 0;
  CrashKind crash_kind_ = CrashKind::kPowerLoss;
  bool down_ = false;
};

}  // namespace host

#endif  // FAKE_FAULT_SEAM_H_
