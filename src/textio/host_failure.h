// The error number of a refused host operation: one table, by the operation that the host refused,
// the class of its refusal and the kind of device involved. The host reports classes only; this
// is where they become the programs' error numbers.
#ifndef TEXTIO_HOST_FAILURE_H_
#define TEXTIO_HOST_FAILURE_H_

#include "frame/error_number.h"
#include "host/host_error.h"

namespace textio {

enum class HostStep {
  kOpenForInput,
  kOpenForOutput,      // the open of an existing file, or the create and open of a missing one
  kDeviceInformation,  // asking whether an opened handle is a character device
  kRawMode,            // switching a character device to raw mode
  kRead,
  kWrite,  // a write that stored fewer bytes than given counts as kDiskFull
  kClose,
};

// Before the device information is known, as for every open, a handle counts as a disk file.
enum class DeviceKind { kDisk, kCharacterDevice };

// The error number of `failure` (not kNone) in `step` on a `device`.
frame::ErrorNumber error_for_host_failure(HostStep step, host::HostError failure,
                                          DeviceKind device);

}  // namespace textio

#endif  // TEXTIO_HOST_FAILURE_H_
