/*
 * Words a failure class for the operator when the system gave no reason of its own.
 */
#include "host/files.h"

#include <cerrno>
#include <cstring>

namespace host {

// Both not-found classes share ENOENT's text; a class without a case, such as kNameTaken, gets
// EIO's.
std::string Files::default_reason(HostError error) {
  switch (error) {
    case HostError::kFileNotFound:
    case HostError::kPathNotFound:
      return std::strerror(ENOENT);
    case HostError::kAccessDenied:
      return std::strerror(EACCES);
    case HostError::kDirectoryFull:
      return "every name tried for a temporary file is taken";
    case HostError::kFileChanged:
      return "another program has changed it since it was read";
    default:
      return std::strerror(EIO);
  }
}

}  // namespace host
