// maint --archive DIR: the period's results kept before its roster is emptied. The closing
// roster is copied byte for byte into DIR as player-YYYYMMDD-HHMMSS.dat (the local time of the
// close-out; a name already taken gets -2, -3, ... before .dat, and no file is ever replaced),
// put on disk with its name, and one line is added to DIR/history.csv (history_line.h), which is
// replaced crash-safely and begins with a header line when it is new or empty.
#ifndef MAINT_ARCHIVE_H_
#define MAINT_ARCHIVE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"
#include "scores/roster.h"

namespace frame {
class Frame;
}
namespace textio {
class Channels;
}

namespace maint {

inline constexpr std::string_view kHistoryFile = "history.csv";

// What one close-out has added to the archive folder so far, so that it can be taken back.
struct Archived {
  std::string roster_copy;         // the native path of the copy, once it is in the folder
  std::string history;             // the native path of history.csv, once its line is in
  std::uint64_t history_size = 0;  // its size before the line was added
  bool empty() const { return roster_copy.empty(); }
};

// Archives player.dat while it is still `roster_read`, the roster whose leader is `leader`: its
// copy, then its line of history.csv, noting each in *archived as soon as it is in place. The
// folder and history.csv are judged before the copy is made (textio::Channels::
// refuse_untrusted_native_output), so that a path root must not follow leaves nothing there.
// False when player.dat is no longer that roster (the game has written it since it was read);
// nothing is left in DIR then. Every failure is the frame's fatal error; what it leaves in
// *archived is for take_back_archive.
bool archive_roster(textio::Channels& channels, frame::Frame& frame, std::string_view directory,
                    const host::FileIdentity& roster_read, const scores::Entry<double>& leader,
                    std::uint64_t players, Archived* archived);

// Takes back what archive_roster added, for a close-out whose roster was not emptied:
// history.csv as it was, then the copy removed; *archived is empty after it.
void withdraw_archive(textio::Channels& channels, frame::Frame& frame, Archived* archived);

// Takes back what a close-out that failed had archived, as a step of the failing run's end,
// while player.dat is still `roster_read` (the roster archived, not emptied: a roster that was
// emptied, or that the game has written since, keeps its archive). A failure of the taking back
// is the frame's fatal error, whose explanation names what is left in the folder.
void take_back_archive(textio::Channels& channels, frame::Frame& frame,
                       const host::FileIdentity& roster_read, Archived* archived);

}  // namespace maint

#endif  // MAINT_ARCHIVE_H_
