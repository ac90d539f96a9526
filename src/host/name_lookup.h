// Finding the POSIX file that a host path names: host names are upper-case 8.3 names, the POSIX
// names beside them are any case and any length.
#ifndef HOST_NAME_LOOKUP_H_
#define HOST_NAME_LOOKUP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_error.h"

namespace host {

class Seam;

// The entry of `names` that `component` names, by the first rule that finds something: the exact
// name, its lower-case spelling, the one entry equal to it without regard to ASCII case, the one
// entry whose 8.3 form equals it. A rule that finds several entries decides that there is none.
// Temporary files of a replacement are never found.
std::optional<std::string> find_entry(const std::vector<std::string>& names,
                                      std::string_view component);

// The devices that a DOS name means wherever it stands: NUL, which takes every write and reads
// nothing, and CON, the console.
enum class DosDevice { kNone, kNull, kConsole };

// The device that a last component names whatever directory holds it: NUL or CON as its name
// part (before any "."), in any case.
DosDevice device_named(std::string_view component);

struct ResolvedPath {
  std::string directory;  // POSIX path of the directory that holds the last component
  std::string name;       // the entry found, or the component as given when there is none
  bool found = false;     // the last component names an existing entry (or is "." or "..")
  DosDevice device = DosDevice::kNone;
  std::string path() const;  // directory and name joined
};

// Resolves a host path ("C:\GAME\PLAYER.DAT", "\GAME", "PLAYER.DAT"). A missing last component is
// no failure here (found is false); a missing directory component gives kPathNotFound, as does a
// drive other than C. A relative host path starts at the working directory. A path that ends in
// a separator ("C:\GAME\SUB\") names the directory SUB as its "." entry: SUB is a directory
// component like any other.
HostError resolve_host_path(Seam& seam, std::string_view host_path, ResolvedPath* resolved);

}  // namespace host

#endif  // HOST_NAME_LOOKUP_H_
