// The host's error classes, and the failures that carry them: what a refused host operation
// reports to the programs. The host services map each operating-system failure onto one of the
// classes and give it back with its words; frame::error_for_host_failure alone turns them into
// the programs' error numbers.
#ifndef HOST_HOST_ERROR_H_
#define HOST_HOST_ERROR_H_

#include <string>
#include <utility>

namespace host {

enum class HostError {
  kNone,
  kFileNotFound,      // the last component of the path does not exist
  kPathNotFound,      // a directory named in the path does not exist
  kNoFreeHandle,      // the process or the system has no free handle
  kAccessDenied,      // a directory, a read-only file, or access refused
  kSharingViolation,  // another process holds the file in a way that excludes us
  kDirectoryFull,     // a create that the directory cannot take another entry for
  kDiskFull,          // no room, no inode or a full quota, at any step of a disk file
  kReadWriteFault,    // a read or write error reported by the disk
  kOutOfMemory,       // the system had no memory for the call
  kOther,             // a refusal that the host cannot explain
  kFileChanged,       // a guarded file was changed by someone else since it was read
  kUntrusted,         // run as root: a place that another user could have set up for root
  kNameTaken,         // a file to be created new: its name is taken
  // Device failures: what DOS reported through its critical-error path; each has an error
  // number of its own.
  kWriteProtected,
  kUnknownUnit,
  kNotReady,
  kUnknownMedia,
  kWriteFault,
  kOutOfPaper,
  kDeviceFailure,  // any other device failure
};

// True for the classes that the host reports as device failures.
constexpr bool is_device_failure(HostError error) { return error >= HostError::kWriteProtected; }

// What a host operation gives back: kNone, or the class of its failure with what the host knows
// of it, for the operator's eyes: the file on the host's own file system that it concerned (empty
// where the host path is the system's own), and what went wrong, in the system's words (errno's
// text, or on Windows the system's message) or the host's own for what it refused by itself ("not
// a regular file"). A class alone is told in the class's own words.
struct HostFailure {
  HostError error = HostError::kNone;
  std::string host_file;
  std::string words;
  bool creating = false;  // the failure came as the file was being created
  bool as_root = false;   // a refusal of what root must not rely on (kUntrusted)

  HostFailure() = default;
  // Implicit, so that an operation returns kNone, or a class of its own, as it stands.
  HostFailure(HostError error_class) : error(error_class) {}  // NOLINT(google-explicit-constructor)
  HostFailure(HostError error_class, std::string file, std::string why)
      : error(error_class), host_file(std::move(file)), words(std::move(why)) {}

  bool failed() const { return error != HostError::kNone; }
  // The words that the operator is told: the failure's own, or its class's where it has none.
  std::string told() const;
  friend bool operator==(const HostFailure& failure, HostError error_class) {
    return failure.error == error_class;
  }
};

// What a system's failure code is read in the light of, as each system's mapping to a class
// takes it (errno on POSIX, a Win32 error on Windows): the operation under way...
enum class FileStep { kOpen, kCreate, kRead, kWrite, kClose };

struct FailureContext {
  FileStep step = FileStep::kOpen;
  // ...whether the failure concerns a directory named in the path rather than its last
  // component...
  bool directory_component = false;
  // ...and whether the handle is a character device, which has no disk that could be full.
  bool character_device = false;
};

}  // namespace host

#endif  // HOST_HOST_ERROR_H_
