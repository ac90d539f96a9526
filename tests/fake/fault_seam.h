// The fault layers, for tests: one over the file system seam and one over the process seam, both
// keeping one record of calls and one plan of failures and crashes (Faults). Each passes every
// call on to the seam below it and records it, fails chosen calls with a chosen errno in place of
// their work, and crashes the system below as a chosen call begins, so that a test can walk a
// failure or a crash through every step of an operation, whichever seam the step calls. FakeSeam
// (fake_seam.h) stacks them over the memory seam and its process.
//
// An injected EINTR is a call that the system interrupted and the seam made again: the call is
// recorded as if it went through, and does its work, as the seams' contract has it (a close too:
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
#include "fake/seam_layers.h"
#include "fake/seam_record.h"

namespace host {

class Faults {
 public:
  // What the layers ask of the system below beyond its calls, where that system can tell it.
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

  explicit Faults(Below below);
  Faults(const Faults&) = delete;
  Faults& operator=(const Faults&) = delete;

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

  // A layer's call: records it with its paths, and unless a failure or a crash ends it there,
  // makes it below; the record takes its result.
  int through(SeamRecord& call, CallBelow below);

 private:
  // Records the call and returns the errno that an injected failure or a crash gives it, or 0.
  int begin(const SeamRecord& call);
  // `path` from `directory`, as the records give it.
  std::string joined(int directory, const std::string& path) const;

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

class FaultFileSystem : public FileSystemLayer {
 public:
  FaultFileSystem(FileSystemSeam& below, Faults& faults)
      : FileSystemLayer(below), faults_(faults) {}

 protected:
  int around(SeamRecord& call, CallBelow below) override { return faults_.through(call, below); }

 private:
  Faults& faults_;
};

class FaultProcess : public ProcessLayer {
 public:
  FaultProcess(ProcessSeam& below, Faults& faults) : ProcessLayer(below), faults_(faults) {}

 protected:
  int around(SeamRecord& call, CallBelow below) override { return faults_.through(call, below); }

 private:
  Faults& faults_;
};

}  // namespace host

#endif  // FAKE_FAULT_SEAM_H_
