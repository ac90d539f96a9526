// What the fault layers record of a call of the seams, and the list of the calls they record.
#ifndef FAKE_SEAM_RECORD_H_
#define FAKE_SEAM_RECORD_H_

#include <cstddef>
#include <string>

#include "host/file_system_seam.h"

namespace host {

// Every call of the seams that reports an errno, once, as its SeamCall and its name; the calls
// that report none (the effective user, whether a stream is a terminal, the pauses, the clock and
// the signals) are passed on unrecorded.
#define FAKE_SEAM_CALLS(CALL)                               \
  CALL(kOpen, "open")                                       \
  CALL(kClose, "close")                                     \
  CALL(kRead, "read")                                       \
  CALL(kWrite, "write")                                     \
  CALL(kWriteAt, "write_at")                                \
  CALL(kReserve, "reserve")                                 \
  CALL(kTruncate, "truncate")                               \
  CALL(kFsync, "fsync")                                     \
  CALL(kFstat, "fstat")                                     \
  CALL(kLstat, "lstat")                                     \
  CALL(kReadLink, "read_link")                              \
  CALL(kListDirectory, "list_directory")                    \
  CALL(kRename, "rename")                                   \
  CALL(kRenameWithoutReplacing, "rename_without_replacing") \
  CALL(kExchange, "exchange")                               \
  CALL(kUnlink, "unlink")                                   \
  CALL(kRemovalRefused, "removal_refused")                  \
  CALL(kFchown, "fchown")                                   \
  CALL(kFchmod, "fchmod")                                   \
  CALL(kGetcwd, "getcwd")                                   \
  CALL(kSetBlocking, "set_blocking")                        \
  CALL(kDuplicate, "duplicate")                             \
  CALL(kLinkUnnamed, "link_unnamed")                        \
  CALL(kLock, "lock")                                       \
  CALL(kListAttributes, "list_attributes")                  \
  CALL(kGetAttribute, "get_attribute")                      \
  CALL(kSetAttribute, "set_attribute")                      \
  CALL(kRemoveAttribute, "remove_attribute")                \
  CALL(kRandomBytes, "random_bytes")                        \
  CALL(kUserGroups, "user_groups")                          \
  CALL(kSwitchIdentity, "switch_identity")                  \
  CALL(kWriteStandard, "write_standard")                    \
  CALL(kCloseStandard, "close_standard")                    \
  CALL(kFlushTerminalInput, "flush_terminal_input")         \
  CALL(kReadKey, "read_key_without_echo")

enum class SeamCall {
#define FAKE_SEAM_CALL_ENUMERATOR(call, name) call,
  FAKE_SEAM_CALLS(FAKE_SEAM_CALL_ENUMERATOR)
#undef FAKE_SEAM_CALL_ENUMERATOR
};

const char* seam_call_name(SeamCall call);

// One call as the fault layer received it. Calls on a descriptor carry the path that it was
// opened by; a path relative to a directory descriptor is recorded joined to that directory's.
struct SeamRecord {
  // What a call works on: a path (from `directory`), an open descriptor, a standard stream (in
  // `fd`), or nothing the records name.
  enum class Target { kPath, kDescriptor, kStream, kNone };

  SeamCall call = SeamCall::kOpen;
  Target target = Target::kNone;
  std::string path;
  // The directory the call's path was taken from (kWorkingDirectory or a descriptor), and the path
  // as the call gave it.
  int directory = kWorkingDirectory;
  std::string given;
  // rename, rename_without_replacing, link_unnamed: the new name; exchange: the other; read_link:
  // the target read; attributes: the name
  std::string second_path;
  // Where second_path is a path, the directory it was given from; -1 where it is none.
  int second_directory = -1;
  int fd = -1;
  unsigned flags = 0;    // open: the OpenFlag bits
  std::size_t size = 0;  // read, write: bytes asked for; truncate: the length
  int error = 0;         // the result: 0 or the errno returned
  bool mutated = false;  // the call changed the file system (created, wrote, renamed, ...)
};

}  // namespace host

#endif  // FAKE_SEAM_RECORD_H_
