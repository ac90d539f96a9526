// The period close-out: records the closing period's leader as the second entry of hiscore.dat,
// passes the first entry through, and empties the roster.
#ifndef MAINT_CLOSE_OUT_H_
#define MAINT_CLOSE_OUT_H_

#include <optional>
#include <string>

namespace frame {
class Frame;
}
namespace textio {
class Channels;
}

namespace maint {

// Reads hiscore.dat and player.dat in the current directory before anything is written, then
// rewrites hiscore.dat and after it player.dat, each only while it is still the file read: when
// the game has written one since, the whole close-out is done again, reading both anew, a few
// times at most before the run ends with 70 "Permission denied" and the file as the game left
// it.
//
// With `archive_directory` (--archive DIR), the roster is archived there first (maint/archive.h),
// and a close-out that is done again takes back the archive of the roster it did not empty.
void close_period(textio::Channels& channels, frame::Frame& frame,
                  const std::optional<std::string>& archive_directory = std::nullopt);

}  // namespace maint

#endif  // MAINT_CLOSE_OUT_H_
