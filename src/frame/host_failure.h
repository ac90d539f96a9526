// The error number of a refused host operation: one table, by the operation that the host refused,
// the class of its refusal and the kind of device involved. The host reports classes only; this
// is where they become the programs' error numbers.
#ifndef FRAME_HOST_FAILURE_H_
#define FRAME_HOST_FAILURE_H_

#include <string>
#include <string_view>

#include "frame/error_number.h"
#include "host/host_error.h"

namespace frame {

enum class HostStep {
  kOpenForInput,
  kOpenForOutput,      // the open of an existing file, or the create and open of a missing one
  kDeviceInformation,  // asking whether an opened handle is a character device
  kRawMode,            // switching a character device to raw mode
  kRead,
  kWrite,  // a write that stored fewer bytes than given counts as kDiskFull
  kClose,
  kRemove,  // removing a file at a native path, as a close that keeps nothing
};

// What a handle is open on, as its device information tells; before that is known, as for every
// open, a handle counts as a disk file.
enum class HandleKind { kDisk, kCharacterDevice };

// The error number of `failure` (not kNone) in `step` on a handle open on `device`.
ErrorNumber error_for_host_failure(HostStep step, host::HostError failure, HandleKind device);

// The file that a failure concerns: its path as the program was given it ("hiscore.dat") and as
// the path rules made it ("C:\SRV\GT\HISCORE.DAT").
struct FailedFile {
  std::string_view given;
  std::string_view host_path;
};

// What the operator is told of the same failure: what was being done, the path as given, the
// file on the host's own file system where that differs (as the failure names it, or else the
// host path), and why, in the failure's words:
// "cannot read 'hiscore.dat' (/srv/gt/HISCORE.DAT): No such file or directory".
std::string host_failure_explanation(HostStep step, const host::HostFailure& failure,
                                     HandleKind device, const FailedFile& file);

}  // namespace frame

#endif  // FRAME_HOST_FAILURE_H_
