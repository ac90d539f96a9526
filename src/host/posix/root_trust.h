// What a run may rely on as it follows a path. Root that stays root (the game directory is root's
// own) reads and writes only where no one but root could have put the file it meets: a user who
// can write a directory can plant there a symbolic link to any file of root's, or a hard link to
// one, and a configuration that another user can write names the files that root then replaces.
// So the directory that holds a file must be root's and writable by nobody else, and so must a
// file whose contents steer the run; every symbolic link on the way must be root's. Only the
// directory that holds the file is judged, not the directories above it: they are walked on
// held descriptors (path_walk.h), so that renaming them changes nothing once they were passed.
//
// Every user, root or not, refuses a link that another user planted in a sticky directory that
// everyone may write (the rule of Linux's protected_symlinks, for systems where it is off).
#ifndef HOST_POSIX_ROOT_TRUST_H_
#define HOST_POSIX_ROOT_TRUST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "host/file_system_seam.h"

namespace host {

// Why root must not rely on the file or directory whose status is `status`, as the end of a
// sentence ("belongs to user 1000, not root", "is writable by group or others"); nothing when
// root alone can change it. A sticky bit changes nothing: another user still adds names.
std::optional<std::string> root_distrust(const FileStatus& status);

// Why `user` must not follow the symbolic link whose status is `link`, found in the directory
// `directory` (its status) at `directory_path`, as the end of a sentence that begins with the
// link ("belongs to user 65534, not root"); nothing when it may be followed. Root follows only
// its own links; every user refuses, in a sticky directory that everyone may write, a link that
// belongs to neither the directory's owner nor the user.
std::optional<std::string> link_distrust(const FileStatus& directory,
                                         const std::string& directory_path, const FileStatus& link,
                                         std::uint32_t user);

}  // namespace host

#endif  // HOST_POSIX_ROOT_TRUST_H_
