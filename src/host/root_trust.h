// What a run as root may rely on. Root that stays root (the game directory is root's own) reads
// and writes only where no one but root could have put the file it meets: a user who can write a
// directory can plant there a symbolic link to any file of root's, and a configuration that
// another user can write names the files that root then replaces. So the directory that holds a
// file must be root's and writable by nobody else, and so must a file whose contents steer the
// run; every symbolic link on the way must be root's. Only the directory that holds the file is
// judged, not the directories above it.
#ifndef HOST_ROOT_TRUST_H_
#define HOST_ROOT_TRUST_H_

#include <optional>
#include <string>

namespace host {

class Seam;

// Why root must not rely on `path` (an absolute POSIX path, which need not exist yet), as the end
// of a sentence ("its directory /srv/gt is writable by group or others"): a symbolic link on the
// way belongs to another user, or the directory that holds the file it leads to belongs to
// another user or can be written by group or others; with `file_too`, or the file itself (a
// regular file) does or can. Nothing when all is well, and when the path cannot be followed to
// its end: the open that comes next meets that failure itself.
std::optional<std::string> distrust_of_file(Seam& seam, const std::string& path, bool file_too);

// The same for the directory `path` itself, such as the game directory ("it is writable ...");
// also when it cannot be looked at.
std::optional<std::string> distrust_of_directory(Seam& seam, const std::string& path);

}  // namespace host

#endif  // HOST_ROOT_TRUST_H_
