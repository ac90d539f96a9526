/*
 * Forwards file-system and process calls to the seam below, wrapping each in a record that
 * describes it. Each method fills a SeamRecord through one of the small builders, then passes it
 * to around() with a lambda that makes the same call on below_. The methods return what around()
 * returns and decide nothing themselves about whether or when the lower call runs. The lambdas
 * capture parameters by reference, so around() has to be finished with them before the method
 * returns. Most records are complete before the call; open and read_link add a result from inside
 * the lambda.
 */
#include "fake/seam_layers.h"

namespace host {

namespace {

// The directory and path go in exactly as the caller gave them, unjoined and unresolved, so a
// relative path means something only together with its directory.
SeamRecord path_call(SeamCall kind, int directory, const std::string& path) {
  SeamRecord call;
  call.call = kind;
  call.target = SeamRecord::Target::kPath;
  call.directory = directory;
  call.given = path;
  return call;
}

// Calls that move or size nothing leave size at 0, so a 0 in the record can mean either that no
// size applies or that zero bytes were asked for.
SeamRecord descriptor_call(SeamCall kind, int fd, std::size_t size = 0) {
  SeamRecord call;
  call.call = kind;
  call.target = SeamRecord::Target::kDescriptor;
  call.fd = fd;
  call.size = size;
  return call;
}

// Leaves target, descriptor and paths at SeamRecord's own defaults, for calls that act on neither
// a path nor a descriptor.
SeamRecord untargeted_call(SeamCall kind, std::size_t size = 0) {
  SeamRecord call;
  call.call = kind;
  call.size = size;
  return call;
}

// The stream's number travels in the fd field, and target is then changed from kDescriptor to
// kStream. Without that change, a call on a standard stream would look like one on the descriptor
// of the same number.
SeamRecord stream_call(SeamCall kind, StandardStream stream, std::size_t size = 0) {
  SeamRecord call = descriptor_call(kind, stream, size);
  call.target = SeamRecord::Target::kStream;
  return call;
}

// A call that names a second path, from `directory`.
SeamRecord with_second_path(SeamRecord call, int directory, const std::string& path) {
  // Works on its own copy of the record, so it can wrap a builder's temporary and leaves the first
  // path and the target as that builder set them.
  call.second_directory = directory;
  call.second_path = path;
  return call;
}

}  // namespace

int FileSystemLayer::open(int directory, const std::string& path, unsigned flags,
                          std::uint32_t mode, int* fd) {
  SeamRecord call = path_call(SeamCall::kOpen, directory, path);
  // The flags are part of the record, but the creation mode is not; it reaches only the lower
  // call.
  call.flags = flags;
  return around(call, [&](SeamRecord& done) {
    const int error = below_.open(directory, path, flags, mode, fd);
    // The descriptor number exists only once the lower open has succeeded, so it is added here, to
    // the record that around() passes in. After an error *fd is not read and the record's fd stays
    // as it was.
    if (error == 0) done.fd = *fd;
    return error;
  });
}

int FileSystemLayer::close(int fd) {
  SeamRecord call = descriptor_call(SeamCall::kClose, fd);
  return around(call, [&](SeamRecord&) { return below_.close(fd); });
}

int FileSystemLayer::read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  // The size recorded is the one asked for; a short read shows only in *got.
  SeamRecord call = descriptor_call(SeamCall::kRead, fd, size);
  return around(call, [&](SeamRecord&) { return below_.read(fd, buffer, size, got); });
}

int FileSystemLayer::write(int fd, const void* data, std::size_t size, std::size_t* written) {
  SeamRecord call = descriptor_call(SeamCall::kWrite, fd, size);
  return around(call, [&](SeamRecord&) { return below_.write(fd, data, size, written); });
}

int FileSystemLayer::write_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                              std::size_t* written) {
  // The record has the requested size but not the offset, so two writes of equal size at different
  // places give the same record.
  SeamRecord call = descriptor_call(SeamCall::kWriteAt, fd, size);
  return around(call,
                [&](SeamRecord&) { return below_.write_at(fd, data, size, offset, written); });
}

int FileSystemLayer::reserve(int fd, std::uint64_t length) {
  // Here size holds the length asked for, not a count of bytes transferred. The cast affects only
  // the record; below_ receives the full 64-bit length.
  SeamRecord call = descriptor_call(SeamCall::kReserve, fd, static_cast<std::size_t>(length));
  return around(call, [&](SeamRecord&) { return below_.reserve(fd, length); });
}

int FileSystemLayer::truncate(int fd, std::uint64_t length) {
  // As with reserve, size is the new length of the file: truncate(fd, 4) is recorded with size 4
  // however long the file was.
  SeamRecord call = descriptor_call(SeamCall::kTruncate, fd, static_cast<std::size_t>(length));
  return around(call, [&](SeamRecord&) { return below_.truncate(fd, length); });
}

int FileSystemLayer::fsync(int fd) {
  SeamRecord call = descriptor_call(SeamCall::kFsync, fd);
  return around(call, [&](SeamRecord&) { return below_.fsync(fd); });
}

int FileSystemLayer::fstat(int fd, FileStatus* status) {
  SeamRecord call = descriptor_call(SeamCall::kFstat, fd);
  return around(call, [&](SeamRecord&) { return below_.fstat(fd, status); });
}

int FileSystemLayer::lstat(int directory, const std::string& path, FileStatus* status) {
  SeamRecord call = path_call(SeamCall::kLstat, directory, path);
  return around(call, [&](SeamRecord&) { return below_.lstat(directory, path, status); });
}

int FileSystemLayer::read_link(int directory, const std::string& path, std::string* target) {
  SeamRecord call = path_call(SeamCall::kReadLink, directory, path);
  return around(call, [&](SeamRecord& done) {
    const int error = below_.read_link(directory, path, target);
    // The link's target is known only after the call, so a successful one is put into second_path;
    // after an error *target is not read.
    if (error == 0) done.second_path = *target;
    return error;
  });
}

int FileSystemLayer::list_directory(int directory, const std::string& path,
                                    std::vector<std::string>* names) {
  SeamRecord call = path_call(SeamCall::kListDirectory, directory, path);
  return around(call, [&](SeamRecord&) { return below_.list_directory(directory, path, names); });
}

int FileSystemLayer::rename(int from_directory, const std::string& from, int to_directory,
                            const std::string& to) {
  // The source is the record's first path and the destination its second: renaming "/d/.t" to
  // "/d/f" gives given "/d/.t" and second_path "/d/f".
  SeamRecord call =
      with_second_path(path_call(SeamCall::kRename, from_directory, from), to_directory, to);
  return around(call,
                [&](SeamRecord&) { return below_.rename(from_directory, from, to_directory, to); });
}

int FileSystemLayer::rename_without_replacing(int from_directory, const std::string& from,
                                              int to_directory, const std::string& to) {
  // Has a kind of its own, so code matching on kRename does not match this call although the paths
  // are laid out the same way.
  SeamRecord call = with_second_path(
      path_call(SeamCall::kRenameWithoutReplacing, from_directory, from), to_directory, to);
  return around(call, [&](SeamRecord&) {
    return below_.rename_without_replacing(from_directory, from, to_directory, to);
  });
}

int FileSystemLayer::exchange(int first_directory, const std::string& first, int second_directory,
                              const std::string& second) {
  SeamRecord call = with_second_path(path_call(SeamCall::kExchange, first_directory, first),
                                     second_directory, second);
  return around(call, [&](SeamRecord&) {
    return below_.exchange(first_directory, first, second_directory, second);
  });
}

int FileSystemLayer::unlink(int directory, const std::string& path) {
  SeamRecord call = path_call(SeamCall::kUnlink, directory, path);
  return around(call, [&](SeamRecord&) { return below_.unlink(directory, path); });
}

int FileSystemLayer::removal_refused(int fd, bool* refused) {
  SeamRecord call = descriptor_call(SeamCall::kRemovalRefused, fd);
  return around(call, [&](SeamRecord&) { return below_.removal_refused(fd, refused); });
}

int FileSystemLayer::fchown(int fd, std::uint32_t owner, std::uint32_t group) {
  // Neither the owner nor the group enters the record, which tells only which descriptor was
  // changed.
  SeamRecord call = descriptor_call(SeamCall::kFchown, fd);
  return around(call, [&](SeamRecord&) { return below_.fchown(fd, owner, group); });
}

int FileSystemLayer::fchmod(int fd, std::uint32_t mode) {
  SeamRecord call = descriptor_call(SeamCall::kFchmod, fd);
  return around(call, [&](SeamRecord&) { return below_.fchmod(fd, mode); });
}

int FileSystemLayer::getcwd(std::string* path) {
  SeamRecord call = untargeted_call(SeamCall::kGetcwd);
  return around(call, [&](SeamRecord&) { return below_.getcwd(path); });
}

int FileSystemLayer::set_blocking(int fd) {
  SeamRecord call = descriptor_call(SeamCall::kSetBlocking, fd);
  return around(call, [&](SeamRecord&) { return below_.set_blocking(fd); });
}

int FileSystemLayer::duplicate(int fd, int* copy) {
  SeamRecord call = descriptor_call(SeamCall::kDuplicate, fd);
  // Unlike open, the new descriptor is not added to the record: fd stays the one being duplicated,
  // and the copy reaches the caller through *copy alone.
  return around(call, [&](SeamRecord&) { return below_.duplicate(fd, copy); });
}

int FileSystemLayer::link_unnamed(int fd, int directory, const std::string& path) {
  // The target stays kDescriptor, since the call acts on an open file, while the new name is
  // stored twice: as the second path and, just below, as the first. A reader of either pair of
  // fields therefore finds it.
  SeamRecord call = with_second_path(descriptor_call(SeamCall::kLinkUnnamed, fd), directory, path);
  call.directory = directory;
  call.given = path;
  return around(call, [&](SeamRecord&) { return below_.link_unnamed(fd, directory, path); });
}

int FileSystemLayer::lock(int fd) {
  SeamRecord call = descriptor_call(SeamCall::kLock, fd);
  return around(call, [&](SeamRecord&) { return below_.lock(fd); });
}

int FileSystemLayer::list_attributes(int fd, std::vector<std::string>* names) {
  SeamRecord call = descriptor_call(SeamCall::kListAttributes, fd);
  return around(call, [&](SeamRecord&) { return below_.list_attributes(fd, names); });
}

int FileSystemLayer::get_attribute(int fd, const std::string& name, std::string* value) {
  SeamRecord call = descriptor_call(SeamCall::kGetAttribute, fd);
  // second_path carries the attribute's name here, not a file's path, and second_directory is left
  // at its default.
  call.second_path = name;
  return around(call, [&](SeamRecord&) { return below_.get_attribute(fd, name, value); });
}

int FileSystemLayer::set_attribute(int fd, const std::string& name, const std::string& value) {
  SeamRecord call = descriptor_call(SeamCall::kSetAttribute, fd);
  // Only the name is recorded; the value goes to the lower call without leaving a trace in the
  // record.
  call.second_path = name;
  return around(call, [&](SeamRecord&) { return below_.set_attribute(fd, name, value); });
}

int FileSystemLayer::remove_attribute(int fd, const std::string& name) {
  SeamRecord call = descriptor_call(SeamCall::kRemoveAttribute, fd);
  call.second_path = name;
  return around(call, [&](SeamRecord&) { return below_.remove_attribute(fd, name); });
}

int FileSystemLayer::random_bytes(void* buffer, std::size_t size) {
  SeamRecord call = untargeted_call(SeamCall::kRandomBytes, size);
  return around(call, [&](SeamRecord&) { return below_.random_bytes(buffer, size); });
}

int FileSystemLayer::user_groups(std::uint32_t user, std::uint32_t* primary_group,
                                 std::vector<std::uint32_t>* groups) {
  // The user asked about is not in the record, so lookups for different users look alike there.
  SeamRecord call = untargeted_call(SeamCall::kUserGroups);
  return around(call, [&](SeamRecord&) { return below_.user_groups(user, primary_group, groups); });
}

int FileSystemLayer::switch_identity(std::uint32_t user, std::uint32_t group,
                                     const std::vector<std::uint32_t>& groups) {
  SeamRecord call = untargeted_call(SeamCall::kSwitchIdentity);
  return around(call, [&](SeamRecord&) { return below_.switch_identity(user, group, groups); });
}

int ProcessLayer::write_standard(StandardStream stream, const void* data, std::size_t size,
                                 std::size_t* written) {
  // From here on below_ is the process's seam rather than the file system's, and the records are
  // told apart by their kStream target.
  SeamRecord call = stream_call(SeamCall::kWriteStandard, stream, size);
  return around(call,
                [&](SeamRecord&) { return below_.write_standard(stream, data, size, written); });
}

int ProcessLayer::close_standard(StandardStream stream) {
  SeamRecord call = stream_call(SeamCall::kCloseStandard, stream);
  return around(call, [&](SeamRecord&) { return below_.close_standard(stream); });
}

int ProcessLayer::flush_terminal_input(StandardStream stream) {
  SeamRecord call = stream_call(SeamCall::kFlushTerminalInput, stream);
  return around(call, [&](SeamRecord&) { return below_.flush_terminal_input(stream); });
}

int ProcessLayer::read_key_without_echo(StandardStream stream) {
  SeamRecord call = stream_call(SeamCall::kReadKey, stream);
  // There is no out parameter, so whatever the lower call reports comes back through around() as
  // the return value alone.
  return around(call, [&](SeamRecord&) { return below_.read_key_without_echo(stream); });
}

}  // namespace host
