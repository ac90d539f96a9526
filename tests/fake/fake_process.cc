/*
 * Plays the process in memory: output is gathered in strings, typed keys wait in a queue, and
 * calls answer 0 or an errno value as the system would. Keys leave the queue from the front,
 * whether taken as bytes, read singly or flushed. Closing a stream stops write_standard only; the
 * plain write functions beneath it do not look at closed streams.
 */
#include "fake/fake_process.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace host {

void FakeProcess::set_identity(std::uint32_t user, std::uint32_t group) {
  user_ = user;
  group_ = group;
}

void FakeProcess::add_user(std::uint32_t user, std::uint32_t primary_group,
                           std::vector<std::uint32_t> groups) {
  users_[user] = User{primary_group, std::move(groups)};
}

std::string FakeProcess::take_keys(std::size_t size) {
  std::string taken = keys_.substr(0, std::min(size, keys_.size()));
  keys_.erase(0, taken.size());
  return taken;
}

void FakeProcess::write_standard_output(const char* bytes, std::size_t size) {
  standard_output_.append(bytes, size);
}

void FakeProcess::write_standard_error(const char* bytes, std::size_t size) {
  standard_error_.append(bytes, size);
}

void FakeProcess::write_terminal(const char* bytes, std::size_t size) {
  terminal_output_.append(bytes, size);
}

int FakeProcess::write_standard(StandardStream stream, const void* data, std::size_t size,
                                std::size_t* written) {
  *written = 0;
  // Checked before anything is appended, so a refused write leaves the output as it was and
  // *written at 0.
  if (stream == kStandardInput || closed_streams_.contains(stream)) return EBADF;
  const char* bytes = static_cast<const char*>(data);
  if (stream == kStandardOutput) {
    write_standard_output(bytes, size);
  } else {
    write_standard_error(bytes, size);
  }
  *written = size;
  return 0;
}

int FakeProcess::close_standard(StandardStream stream) {
  // insert reports false for a stream already in the set, so a second close gives EBADF.
  if (!closed_streams_.insert(stream).second) return EBADF;
  return 0;
}

bool FakeProcess::is_terminal(StandardStream stream) {
  const auto entry = terminals_.find(stream);
  return entry != terminals_.end() && entry->second;
}

int FakeProcess::flush_terminal_input(StandardStream stream) {
  if (!is_terminal(stream)) return ENOTTY;
  ++terminal_input_flushes_;
  keys_.clear();
  return 0;
}

// Succeeds on an empty queue too, where a real terminal would wait, and still counts the read.
int FakeProcess::read_key_without_echo(StandardStream stream) {
  if (!is_terminal(stream)) return ENOTTY;
  ++keys_read_;
  if (!keys_.empty()) keys_.erase(0, 1);
  return 0;
}

void FakeProcess::ignore_interrupt() {
  // Only the first call saves the earlier state; a repeated one would otherwise save "ignored" and
  // restoring would change nothing.
  if (!interrupt_saved_) {
    interrupt_ignored_before_ = interrupt_ignored_;
    interrupt_saved_ = true;
  }
  interrupt_ignored_ = true;
}

void FakeProcess::restore_interrupt() {
  if (!interrupt_saved_) return;
  interrupt_ignored_ = interrupt_ignored_before_;
  interrupt_saved_ = false;
}

int FakeProcess::user_groups(std::uint32_t user, std::uint32_t* primary_group,
                             std::vector<std::uint32_t>* groups) const {
  const auto found = users_.find(user);
  if (found == users_.end()) return ENOENT;
  *primary_group = found->second.primary_group;
  *groups = found->second.groups;
  return 0;
}

// Once user 0 has switched to another user, further switches fail with EPERM.
int FakeProcess::switch_identity(std::uint32_t user, std::uint32_t group,
                                 const std::vector<std::uint32_t>& groups) {
  if (user_ != 0) return EPERM;
  user_ = user;
  group_ = group;
  groups_ = groups;
  return 0;
}

}  // namespace host
