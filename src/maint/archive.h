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

// What one close-out added to the archive folder, so that it can be taken back.
struct Archived {
  std::string roster_copy;         // the native path of the copy
  std::string history;             // the native path of history.csv
  std::uint64_t history_size = 0;  // its size before the line was added
};

// Archives player.dat while it is still `roster_read`, the roster whose leader is `leader`: its
// copy, then its line of history.csv. Empty when player.dat is no longer that roster (the game
// has written it since it was read); nothing is left in DIR then. Every failure is the frame's
// fatal error, and leaves no copy behind.
std::optional<Archived> archive_roster(textio::Channels& channels, frame::Frame& frame,
                                       std::string_view directory,
                                       const host::FileIdentity& roster_read,
                                       const scores::Entry<double>& leader, std::uint64_t players);

// Takes back what archive_roster added, for a close-out whose roster was not emptied:
// history.csv as it was, then the copy removed.
void withdraw_archive(textio::Channels& channels, frame::Frame& frame, const Archived& archived);

}  // namespace maint

#endif  // MAINT_ARCHIVE_H_
