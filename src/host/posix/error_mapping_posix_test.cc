/*
 * Runs a table of errno values through host_error_from_errno and compares each result with the
 * expected host error class. A row pairs the errno with the context of the failed call, since the
 * same number can mean different things at different steps. Rows for errnos that a platform may
 * lack are compiled in only where the macro exists.
 */
#include "host/posix/error_mapping_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace host {
namespace {

// A missing name at this step is the file itself, so ENOENT gives kFileNotFound.
constexpr FailureContext kOpenLast{FileStep::kOpen, false, false};
// The second value marks a directory component, which turns the same ENOENT into kPathNotFound.
constexpr FailureContext kOpenDirectory{FileStep::kOpen, true, false};
constexpr FailureContext kCreate{FileStep::kCreate, false, false};
constexpr FailureContext kWrite{FileStep::kWrite, false, false};
constexpr FailureContext kClose{FileStep::kClose, false, false};
// The third value marks a character device: ENOSPC gives kOther here but kDiskFull with kWrite.
constexpr FailureContext kDeviceWrite{FileStep::kWrite, false, true};
constexpr FailureContext kRead{FileStep::kRead, false, false};

struct MappingCase {
  int error;
  FailureContext context;
  HostError expected;
  // Printed with the errno when a row fails, as the number alone does not tell rows such as the
  // ENOSPC ones apart.
  const char* shows;
};

// An errno whose class depends on the context needs a row for each outcome: EAGAIN is a sharing
// violation at an open and kOther at a read.
const MappingCase kCases[] = {
    {0, kWrite, HostError::kNone, "success"},
    {ENOENT, kOpenLast, HostError::kFileNotFound, "missing last component"},
    {ENOENT, kOpenDirectory, HostError::kPathNotFound, "missing directory component"},
    {ENOTDIR, kOpenLast, HostError::kPathNotFound, "a file used as a directory"},
    {ELOOP, kOpenLast, HostError::kPathNotFound, "a loop of symbolic links"},
    {EACCES, kOpenLast, HostError::kAccessDenied, "permission"},
    {EPERM, kOpenLast, HostError::kAccessDenied, "operation not permitted"},
    {EISDIR, kOpenLast, HostError::kAccessDenied, "a directory opened as a file"},
    {EBUSY, kOpenLast, HostError::kSharingViolation, "held by another process"},
    {ETXTBSY, kWrite, HostError::kSharingViolation, "a running program's file"},
    {EROFS, kCreate, HostError::kWriteProtected, "read-only file system"},
    {EMFILE, kOpenLast, HostError::kNoFreeHandle, "process out of descriptors"},
    {ENFILE, kOpenLast, HostError::kNoFreeHandle, "system out of descriptors"},
    {ENOSPC, kCreate, HostError::kDiskFull, "no room or no inode for a new file"},
#ifdef EDQUOT
    {EDQUOT, kCreate, HostError::kDiskFull, "quota at a create"},
#endif
    {ENOSPC, kWrite, HostError::kDiskFull, "no room for the bytes"},
#ifdef EDQUOT
    {EDQUOT, kWrite, HostError::kDiskFull, "quota at a write"},
#endif
    {ENOSPC, kClose, HostError::kDiskFull, "delayed allocation failing at the close"},
    {ENOSPC, kDeviceWrite, HostError::kOther, "a device refusing bytes is no full disk"},
    {EIO, kRead, HostError::kReadWriteFault, "disk error on read"},
    {EIO, kDeviceWrite, HostError::kReadWriteFault, "device error on write"},
    {ENOMEM, kOpenLast, HostError::kOutOfMemory, "no memory for the kernel's work"},
    {ENXIO, kOpenLast, HostError::kUnknownUnit, "device without a unit"},
    {ENODEV, kOpenLast, HostError::kUnknownUnit, "no such device"},
#ifdef ENOMEDIUM
    {ENOMEDIUM, kOpenLast, HostError::kNotReady, "no medium in the drive"},
    {EMEDIUMTYPE, kOpenLast, HostError::kUnknownMedia, "wrong medium"},
#endif
    {EINVAL, kWrite, HostError::kOther, "unexplained"},
    {EAGAIN, kOpenLast, HostError::kSharingViolation, "another process's lease on the file"},
    {EAGAIN, kRead, HostError::kOther, "unexplained"},
};

TEST(ErrnoMappingTest, MapsEachErrnoInItsContext) {
  for (const MappingCase& c : kCases) {
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    EXPECT_EQ(host_error_from_errno(c.error, c.context), c.expected)
        << "errno " << c.error << ": " << c.shows;
  }
}

}  // namespace
}  // namespace host
