// Crash-safe replacement of an existing file: the new contents go to a temporary file in the same
// directory, which takes the old file's owner, group and mode and is renamed over the old file
// only once it is complete and on disk. Until commit succeeds the old file stays exactly as it
// was; a replacement that is never committed removes its temporary file.
#ifndef HOST_REPLACEMENT_H_
#define HOST_REPLACEMENT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/seam.h"

namespace host {

// Temporary names begin with "." (so they have no 8.3 form) and with a marker that the name
// lookup skips, so no host path can reach one or make a lookup ambiguous.
inline constexpr std::string_view kReplacementPrefix = ".gt~";
bool is_replacement_name(std::string_view name);

class Replacement {
 public:
  // Sets up the replacement of the regular file `target` (a resolved path, no symbolic link)
  // whose status is `old`. Null when the temporary file cannot be made or cannot be given the old
  // owner and group: the caller then writes the file in place. `sequence` numbers the temporary
  // names that its owner tries.
  static std::unique_ptr<Replacement> begin(Seam& seam, const std::string& target,
                                            const FileStatus& old, std::uint64_t* sequence);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  int fd() const { return fd_; }

  // Syncs the temporary file, closes it and renames it over the target, then syncs the
  // directory. Returns 0, or the errno of the step that failed, after which the temporary file is
  // gone and the target untouched.
  int commit();

  // Closes and removes the temporary file.
  void discard();

 private:
  Replacement(Seam& seam, std::string target, std::string temporary, int fd);

  Seam& seam_;
  std::string target_;
  std::string temporary_;
  int fd_;
  bool open_ = true;
  bool done_ = false;
};

}  // namespace host

#endif  // HOST_REPLACEMENT_H_
