/*
 * Builds opening for output from the class's own open and create steps, and supplies stock wording
 * for host errors.
 */
#include "host/files.h"

#include <cerrno>
#include <cstring>

namespace host {

HostError Files::open_for_output(std::string_view host_path, Handle* handle) {
  const HostError error = open_for_writing(host_path, handle);
  // Success returns here too. Only a missing file is created; a missing directory or a refusal
  // goes back to the caller with nothing created.
  if (error != HostError::kFileNotFound) return error;
  if (const HostError created = create(host_path); created != HostError::kNone) return created;
  return open_for_writing(host_path, handle);
}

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
