// Pieces of POSIX paths, as the host services build them: "/" separates, "/" alone is the root.
#ifndef HOST_POSIX_POSIX_PATH_H_
#define HOST_POSIX_POSIX_PATH_H_

#include <string>
#include <string_view>

namespace host {

// The directory that holds `path`: "/" for an entry of the root, "." for a bare name.
inline std::string directory_of(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(slash == 0 ? "/" : path.substr(0, slash));
}

// The entry `name` of `directory`.
inline std::string join_path(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path != "/") path += '/';
  path += name;
  return path;
}

}  // namespace host

#endif  // HOST_POSIX_POSIX_PATH_H_
