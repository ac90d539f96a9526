// Which file a handle leads to and how it stood: the same file, the same size and the same
// modification time mean nobody has written it in between, as far as the file system's clock
// can tell. One type for every host and for the replacements that guard a file.
#ifndef HOST_FILE_IDENTITY_H_
#define HOST_FILE_IDENTITY_H_

#include <cstdint>

namespace host {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::uint32_t modified_nanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace host

#endif  // HOST_FILE_IDENTITY_H_
