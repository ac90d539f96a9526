#include "host/host_error.h"

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// The words for a failure of the class `error` that the host found without the system's.
std::string default_words(HostError error) {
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

}  // namespace

std::string HostFailure::told() const { return words.empty() ? default_words(error) : words; }

}  // namespace host
