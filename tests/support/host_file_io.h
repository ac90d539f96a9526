// Whole files read and written through the host file services, the way the channels do it.
#ifndef SUPPORT_HOST_FILE_IO_H_
#define SUPPORT_HOST_FILE_IO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "host/files.h"

namespace testing_support {

inline std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Reads the whole file in small blocks; the failure, on failure.
inline host::HostFailure read_through(host::Files& files, const std::string& host_path,
                                      std::string* text) {
  host::Handle handle = -1;
  if (host::HostFailure error = files.open_for_reading(host_path, &handle);
      error != host::HostError::kNone) {
    return error;
  }
  text->clear();
  std::uint8_t buffer[7];
  std::size_t got = 0;
  host::HostFailure error;
  while ((error = files.read(handle, buffer, sizeof buffer, &got)) == host::HostError::kNone &&
         got > 0) {
    text->append(buffer, buffer + got);
  }
  files.close(handle);
  return error;
}

// Writes a file the way an output channel does: open (creating it when missing), cut, the
// blocks, close; a refused or short write abandons the handle.
inline host::HostFailure write_through(host::Files& files, const std::string& host_path,
                                       const std::vector<std::string>& blocks) {
  host::Handle handle = -1;
  host::HostFailure error = files.open_for_output(host_path, &handle);
  if (error != host::HostError::kNone) return error;
  std::size_t stored = 0;
  if (error = files.write(handle, nullptr, 0, &stored); error != host::HostError::kNone) {
    files.abandon(handle);
    return error;
  }
  for (const std::string& block : blocks) {
    const std::vector<std::uint8_t> data = bytes_of(block);
    error = files.write(handle, data.data(), data.size(), &stored);
    if (error == host::HostError::kNone && stored < data.size()) error = host::HostError::kDiskFull;
    if (error != host::HostError::kNone) {
      files.abandon(handle);
      return error;
    }
  }
  return files.close(handle);
}

}  // namespace testing_support

#endif  // SUPPORT_HOST_FILE_IO_H_
