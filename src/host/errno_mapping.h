// The one place where an errno becomes a host error class.
#ifndef HOST_ERRNO_MAPPING_H_
#define HOST_ERRNO_MAPPING_H_

#include "host/host_error.h"

namespace host {

// The host operation during which the seam reported the errno.
enum class FileStep { kOpen, kCreate, kRead, kWrite, kClose };

struct ErrnoContext {
  FileStep step = FileStep::kOpen;
  // The failure concerns a directory named in the path rather than its last component.
  bool directory_component = false;
  // The handle is a character device: a device has no disk that could be full.
  bool character_device = false;
};

// kNone for 0; kOther for an errno that the host cannot explain.
HostError host_error_from_errno(int error, ErrnoContext context);

}  // namespace host

#endif  // HOST_ERRNO_MAPPING_H_
