// The one place where an errno becomes a host error class (the POSIX host, and the fake that
// fails as it does).
#ifndef HOST_POSIX_ERROR_MAPPING_POSIX_H_
#define HOST_POSIX_ERROR_MAPPING_POSIX_H_

#include "host/host_error.h"

namespace host {

// kNone for 0; kOther for an errno that the host cannot explain.
HostError host_error_from_errno(int error, FailureContext context);

}  // namespace host

#endif  // HOST_POSIX_ERROR_MAPPING_POSIX_H_
