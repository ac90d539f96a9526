#include "fake/fault_seam.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace host {

const char* seam_call_name(SeamCall call) {
  switch (call) {
    case SeamCall::kOpen:
      return "open";
    case SeamCall::kClose:
      return "close";
    case SeamCall::kRead:
      return "read";
    case SeamCall::kWrite:
      return "write";
    case SeamCall::kWriteAt:
      return "write_at";
    case SeamCall::kReserve:
      return "reserve";
    case SeamCall::kTruncate:
      return "truncate";
    case SeamCall::kFsync:
      return "fsync";
    case SeamCall::kFstat:
      return "fstat";
    case SeamCall::kLstat:
      return "lstat";
    case SeamCall::kReadLink:
      return "read_link";
    case SeamCall::kListDirectory:
      return "list_directory";
    case SeamCall::kRename:
      return "rename";
    case SeamCall::kRenameWithoutReplacing:
      return "rename_without_replacing";
    case SeamCall::kExchange:
      return "exchange";
    case SeamCall::kUnlink:
      return "unlink";
    case SeamCall::kRemovalRefused:
      return "removal_refused";
    case SeamCall::kFchown:
      return "fchown";
    case SeamCall::kFchmod:
      return "fchmod";
    case SeamCall::kGetcwd:
      return "getcwd";
    case SeamCall::kFlushTerminalInput:
      return "flush_terminal_input";
    case SeamCall::kReadKey:
      return "read_key_without_echo";
    case SeamCall::kSetBlocking:
      return "set_blocking";
    case SeamCall::kDuplicate:
      return "duplicate";
    case SeamCall::kLinkUnnamed:
      return "link_unnamed";
    case SeamCall::kLock:
      return "lock";
    case SeamCall::kListAttributes:
      return "list_attributes";
    case SeamCall::kGetAttribute:
      return "get_attribute";
    case SeamCall::kSetAttribute:
      return "set_attribute";
    case SeamCall::kRemoveAttribute:
      return "remove_attribute";
    case SeamCall::kRandomBytes:
      return "random_bytes";
    case SeamCall::kUserGroups:
      return "user_groups";
    case SeamCall::kSwitchIdentity:
      return "switch_identity";
  }
  return "?";
}

FaultSeam::FaultSeam(Seam& below, Below below_hooks)
    : below_(below), hooks_(std::move(below_hooks)) {}

void FaultSeam::fail_nth_call(std::size_t n, int error, bool persistent) {
  countdown_ = n;
  countdown_error_ = error;
  countdown_persistent_ = persistent;
}

void FaultSeam::add_failure_rule(FailureRule rule) { rules_.push_back(std::move(rule)); }

void FaultSeam::clear_failures() {
  countdown_ = 0;
  persistent_error_ = 0;
  rules_.clear();
}

void FaultSeam::crash_at_call(std::size_t n, CrashKind kind) {
  crash_countdown_ = n;
  crash_kind_ = kind;
}

void FaultSeam::restart() {
  down_ = false;
  crash_countdown_ = 0;
  clear_failures();
}

std::vector<SeamRecord> FaultSeam::mutations() const {
  std::vector<SeamRecord> result;
  std::copy_if(records_.begin(), records_.end(), std::back_inserter(result),
               [](const SeamRecord& record) { return record.mutated; });
  return result;
}

int FaultSeam::begin(SeamRecord record) {
  if (!down_ && crash_countdown_ > 0 && --crash_countdown_ == 0) {
    if (hooks_.crash) hooks_.crash(crash_kind_);
    down_ = true;
  }
  int error = down_ ? EIO : persistent_error_;
  if (error == 0 && countdown_ > 0 && --countdown_ == 0) {
    error = countdown_error_;
    if (countdown_persistent_) persistent_error_ = error;
  }
  for (const FailureRule& rule : rules_) {
    if (error != 0) break;
    error = rule(record);
  }
  // The seam makes an interrupted call again, and the second time it goes through.
  if (error == EINTR && !down_) error = 0;
  record.error = error;
  records_.push_back(std::move(record));
  return error;
}

template <typename Call>
int FaultSeam::through(SeamRecord record, Call call) {
  if (const int error = begin(std::move(record))) return error;
  const std::uint64_t before = hooks_.changes ? hooks_.changes() : 0;
  const int error = call();
  SeamRecord& done = records_.back();
  done.error = error;
  done.mutated = error == 0 && hooks_.changes && hooks_.changes() != before;
  return error;
}

SeamRecord FaultSeam::on_path(SeamCall call, int directory, const std::string& path) const {
  SeamRecord record;
  record.call = call;
  record.directory = directory;
  record.given = path;
  record.path = joined(directory, path);
  return record;
}

std::string FaultSeam::joined(int directory, const std::string& path) const {
  if (directory == kWorkingDirectory || !hooks_.path_of || (!path.empty() && path[0] == '/')) {
    return path;
  }
  const std::string base = hooks_.path_of(directory);
  if (path.empty() || path == ".") return base;
  return base.ends_with('/') ? base + path : base + "/" + path;
}

SeamRecord FaultSeam::on_descriptor(SeamCall call, int fd, std::size_t size) const {
  SeamRecord record;
  record.call = call;
  record.fd = fd;
  record.size = size;
  if (hooks_.path_of) record.path = hooks_.path_of(fd);
  return record;
}

int FaultSeam::open(int directory, const std::string& path, unsigned flags, std::uint32_t mode,
                    int* fd) {
  SeamRecord record = on_path(SeamCall::kOpen, directory, path);
  record.flags = flags;
  const int error =
      through(std::move(record), [&] { return below_.open(directory, path, flags, mode, fd); });
  if (error == 0) records_.back().fd = *fd;
  return error;
}

int FaultSeam::close(int fd) {
  const int error = begin(on_descriptor(SeamCall::kClose, fd));
  if (down_) return error;
  // Like Linux, a failed close still releases the descriptor.
  const int closed = below_.close(fd);
  if (error != 0) return error;
  records_.back().error = closed;
  return closed;
}

int FaultSeam::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  return through(on_descriptor(SeamCall::kRead, fd, size),
                 [&] { return below_.read(fd, buffer, size, got); });
}

int FaultSeam::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  return through(on_descriptor(SeamCall::kWrite, fd, size),
                 [&] { return below_.write(fd, data, size, written); });
}

int FaultSeam::write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                        std::size_t* written) {
  return through(on_descriptor(SeamCall::kWriteAt, fd, size),
                 [&] { return below_.write_at(fd, data, size, offset, written); });
}

int FaultSeam::reserve(int fd, std::uint64_t length) {
  return through(on_descriptor(SeamCall::kReserve, fd, static_cast<std::size_t>(length)),
                 [&] { return below_.reserve(fd, length); });
}

int FaultSeam::truncate(int fd, std::uint64_t length) {
  return through(on_descriptor(SeamCall::kTruncate, fd, static_cast<std::size_t>(length)),
                 [&] { return below_.truncate(fd, length); });
}

int FaultSeam::fsync(int fd) {
  return through(on_descriptor(SeamCall::kFsync, fd), [&] { return below_.fsync(fd); });
}

int FaultSeam::fstat(int fd, FileStatus* status) {
  return through(on_descriptor(SeamCall::kFstat, fd), [&] { return below_.fstat(fd, status); });
}

int FaultSeam::lstat(int directory, const std::string& path, FileStatus* status) {
  return through(on_path(SeamCall::kLstat, directory, path),
                 [&] { return below_.lstat(directory, path, status); });
}

int FaultSeam::read_link(int directory, const std::string& path, std::string* target) {
  const int error = through(on_path(SeamCall::kReadLink, directory, path),
                            [&] { return below_.read_link(directory, path, target); });
  if (error == 0) records_.back().second_path = *target;
  return error;
}

int FaultSeam::list_directory(int directory, const std::string& path,
                              std::vector<std::string>* names) {
  return through(on_path(SeamCall::kListDirectory, directory, path),
                 [&] { return below_.list_directory(directory, path, names); });
}

int FaultSeam::rename(int from_directory, const std::string& from, int to_directory,
                      const std::string& to) {
  SeamRecord record = on_path(SeamCall::kRename, from_directory, from);
  record.second_path = joined(to_directory, to);
  return through(std::move(record),
                 [&] { return below_.rename(from_directory, from, to_directory, to); });
}

int FaultSeam::rename_without_replacing(int from_directory, const std::string& from,
                                        int to_directory, const std::string& to) {
  SeamRecord record = on_path(SeamCall::kRenameWithoutReplacing, from_directory, from);
  record.second_path = joined(to_directory, to);
  return through(std::move(record), [&] {
    return below_.rename_without_replacing(from_directory, from, to_directory, to);
  });
}

int FaultSeam::exchange(int first_directory, const std::string& first, int second_directory,
                        const std::string& second) {
  SeamRecord record = on_path(SeamCall::kExchange, first_directory, first);
  record.second_path = joined(second_directory, second);
  return through(std::move(record),
                 [&] { return below_.exchange(first_directory, first, second_directory, second); });
}

int FaultSeam::unlink(int directory, const std::string& path) {
  return through(on_path(SeamCall::kUnlink, directory, path),
                 [&] { return below_.unlink(directory, path); });
}

int FaultSeam::removal_refused(int fd, bool* refused) {
  return through(on_descriptor(SeamCall::kRemovalRefused, fd),
                 [&] { return below_.removal_refused(fd, refused); });
}

int FaultSeam::fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  return through(on_descriptor(SeamCall::kFchown, fd),
                 [&] { return below_.fchown(fd, owner, group); });
}

int FaultSeam::fchmod(int fd, std::uint32_t mode) {
  return through(on_descriptor(SeamCall::kFchmod, fd), [&] { return below_.fchmod(fd, mode); });
}

int FaultSeam::getcwd(std::string* path) {
  return through(on_path(SeamCall::kGetcwd, kWorkingDirectory, ""),
                 [&] { return below_.getcwd(path); });
}

int FaultSeam::set_blocking(int fd) {
  return through(on_descriptor(SeamCall::kSetBlocking, fd),
                 [&] { return below_.set_blocking(fd); });
}

int FaultSeam::duplicate(int fd, int* copy) {
  return through(on_descriptor(SeamCall::kDuplicate, fd),
                 [&] { return below_.duplicate(fd, copy); });
}

int FaultSeam::link_unnamed(int fd, int directory, const std::string& path) {
  SeamRecord record = on_descriptor(SeamCall::kLinkUnnamed, fd);
  record.directory = directory;
  record.given = path;
  record.second_path = joined(directory, path);
  return through(std::move(record), [&] { return below_.link_unnamed(fd, directory, path); });
}

int FaultSeam::lock(int fd) {
  return through(on_descriptor(SeamCall::kLock, fd), [&] { return below_.lock(fd); });
}

int FaultSeam::list_attributes(int fd, std::vector<std::string>* names) {
  return through(on_descriptor(SeamCall::kListAttributes, fd),
                 [&] { return below_.list_attributes(fd, names); });
}

int FaultSeam::get_attribute(int fd, const std::string& name, std::string* value) {
  SeamRecord record = on_descriptor(SeamCall::kGetAttribute, fd);
  record.second_path = name;
  return through(std::move(record), [&] { return below_.get_attribute(fd, name, value); });
}

int FaultSeam::set_attribute(int fd, const std::string& name, const std::string& value) {
  SeamRecord record = on_descriptor(SeamCall::kSetAttribute, fd);
  record.second_path = name;
  return through(std::move(record), [&] { return below_.set_attribute(fd, name, value); });
}

int FaultSeam::remove_attribute(int fd, const std::string& name) {
  SeamRecord record = on_descriptor(SeamCall::kRemoveAttribute, fd);
  record.second_path = name;
  return through(std::move(record), [&] { return below_.remove_attribute(fd, name); });
}

int FaultSeam::random_bytes(void* buffer, std::size_t size) {
  SeamRecord record = on_path(SeamCall::kRandomBytes, kWorkingDirectory, "");
  record.size = size;
  return through(std::move(record), [&] { return below_.random_bytes(buffer, size); });
}

int FaultSeam::user_groups(std::uint32_t user, std::uint32_t* primary_group,
                           std::vector<std::uint32_t>* groups) {
  return through(on_path(SeamCall::kUserGroups, kWorkingDirectory, ""),
                 [&] { return below_.user_groups(user, primary_group, groups); });
}

int FaultSeam::switch_identity(std::uint32_t user, std::uint32_t group,
                               const std::vector<std::uint32_t>& groups) {
  return through(on_path(SeamCall::kSwitchIdentity, kWorkingDirectory, ""),
                 [&] { return below_.switch_identity(user, group, groups); });
}

int FaultSeam::flush_terminal_input(int fd) {
  return through(on_descriptor(SeamCall::kFlushTerminalInput, fd),
                 [&] { return below_.flush_terminal_input(fd); });
}

int FaultSeam::read_key_without_echo(int fd) {
  return through(on_descriptor(SeamCall::kReadKey, fd),
                 [&] { return below_.read_key_without_echo(fd); });
}

}  // namespace host
