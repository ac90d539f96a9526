#include "host/posix/error_mapping_posix.h"

#include <cerrno>

namespace host {

HostError host_error_from_errno(int error, FailureContext context) {
  switch (error) {
    case 0:
      return HostError::kNone;
    case ENOENT:
      return context.directory_component ? HostError::kPathNotFound : HostError::kFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return HostError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return HostError::kAccessDenied;
    case EBUSY:
    case ETXTBSY:
      return HostError::kSharingViolation;
    case EAGAIN:
      // A non-blocking open that would wait for another process's lease on the file.
      return context.step == FileStep::kOpen ? HostError::kSharingViolation : HostError::kOther;
    case EROFS:
      return HostError::kWriteProtected;
    case EMFILE:
    case ENFILE:
      return HostError::kNoFreeHandle;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      // A device that refuses bytes is reported like any refused device write. On a disk, no
      // inode for a new file is a full disk as much as no block for its bytes.
      return context.character_device ? HostError::kOther : HostError::kDiskFull;
    case EIO:
      return HostError::kReadWriteFault;
    case ENOMEM:
      return HostError::kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return HostError::kUnknownUnit;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
      return HostError::kNotReady;
#endif
#ifdef EMEDIUMTYPE
    case EMEDIUMTYPE:
      return HostError::kUnknownMedia;
#endif
    default:
      return HostError::kOther;
  }
}

}  // namespace host
