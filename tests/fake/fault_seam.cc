/*
 * Decides, for one call at a time, whether it reaches the seam below or ends with an injected
 * errno, and records it either way. through() fills in the call's paths and asks begin() for an
 * error; on 0 it runs the call below and writes the result into the record that begin() has just
 * appended. The plan of failures, the crash countdown and the records belong to one Faults object,
 * so the layers sharing it count their calls in a single sequence.
 */
#include "fake/fault_seam.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace host {

const char* seam_call_name(SeamCall call) {
  switch (call) {
#define FAKE_SEAM_CALL_NAME(call, name) \
  case SeamCall::call:                  \
    return name;
    FAKE_SEAM_CALLS(FAKE_SEAM_CALL_NAME)
#undef FAKE_SEAM_CALL_NAME
  }
  return "?";
}

Faults::Faults(Below below) : hooks_(std::move(below)) {}

void Faults::fail_nth_call(std::size_t n, int error, bool persistent) {
  countdown_ = n;
  countdown_error_ = error;
  countdown_persistent_ = persistent;
}

void Faults::add_failure_rule(FailureRule rule) { rules_.push_back(std::move(rule)); }

void Faults::clear_failures() {
  countdown_ = 0;
  persistent_error_ = 0;
  rules_.clear();
}

void Faults::crash_at_call(std::size_t n, CrashKind kind) {
  crash_countdown_ = n;
  crash_kind_ = kind;
}

void Faults::restart() {
  down_ = false;
  crash_countdown_ = 0;
  clear_failures();
}

std::vector<SeamRecord> Faults::mutations() const {
  std::vector<SeamRecord> result;
  std::copy_if(records_.begin(), records_.end(), std::back_inserter(result),
               [](const SeamRecord& record) { return record.mutated; });
  return result;
}

int Faults::begin(const SeamRecord& call) {
  // The crash is settled first, so the call that triggers it already gets EIO. After
  // crash_at_call(3), two calls bring the countdown to 1 and the third brings it to 0.
  if (!down_ && crash_countdown_ > 0 && --crash_countdown_ == 0) {
    if (hooks_.crash) hooks_.crash(crash_kind_);
    down_ = true;
  }
  int error = down_ ? EIO : persistent_error_;
  // A call that already has an error does not use up this countdown, and the rules below are not
  // asked about it either.
  if (error == 0 && countdown_ > 0 && --countdown_ == 0) {
    error = countdown_error_;
    if (countdown_persistent_) persistent_error_ = error;
  }
  for (const FailureRule& rule : rules_) {
    if (error != 0) break;
    error = rule(call);
  }
  // The seam makes an interrupted call again, and the second time it goes through.
  if (error == EINTR && !down_) error = 0;
  records_.push_back(call);
  records_.back().error = error;
  return error;
}

std::string Faults::joined(int directory, const std::string& path) const {
  if (directory == kWorkingDirectory || !hooks_.path_of || (!path.empty() && path[0] == '/')) {
    return path;
  }
  const std::string base = hooks_.path_of(directory);
  // The directory itself is recorded without a trailing "/.", and a base of "/" joined with "a"
  // gives "/a", not "//a".
  if (path.empty() || path == ".") return base;
  return base.ends_with('/') ? base + path : base + "/" + path;
}

int Faults::through(SeamRecord& call, CallBelow below) {
  if (call.target == SeamRecord::Target::kPath) {
    call.path = joined(call.directory, call.given);
  } else if (call.target == SeamRecord::Target::kDescriptor && hooks_.path_of) {
    call.path = hooks_.path_of(call.fd);
  }
  if (call.second_directory != -1)
    call.second_path = joined(call.second_directory, call.second_path);
  const bool closing = call.call == SeamCall::kClose || call.call == SeamCall::kCloseStandard;
  if (const int error = begin(call)) {
    // Like Linux, a failed close still releases the descriptor.
    if (closing && !down_) below(call);
    return error;
  }
  // A call can succeed and change nothing, so the count is compared before and after it.
  const std::uint64_t before = hooks_.changes ? hooks_.changes() : 0;
  const int error = below(call);
  SeamRecord& done = records_.back();
  done.error = error;
  done.mutated = !closing && error == 0 && hooks_.changes && hooks_.changes() != before;
  // What the call gave back (its descriptor, a link's target) goes into the record too.
  done.fd = call.fd;
  if (call.call == SeamCall::kReadLink) done.second_path = call.second_path;
  return error;
}

}  // namespace host
