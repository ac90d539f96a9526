// Reading a game file that the game may be rewriting at the same moment. The game rewrites
// player.dat in place: it cuts the file to nothing and writes it anew in 512-byte blocks, so a
// read can meet a file that is short, or one that changes under it.
#ifndef SCORES_SETTLED_READ_H_
#define SCORES_SETTLED_READ_H_

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/files.h"

namespace textio {
class Channels;
}

namespace scores {

// How often a file is read before a short file is reported, and the pause before the first
// repeat; each further pause is twice the one before, up to the longest, so that repeats do not
// keep meeting the game at the same point of its writing. A game that writes every few
// milliseconds is mid-write a good part of the time: twelve reads within about 0.6 s make a
// failure from that alone a matter of chance no schedule meets.
inline constexpr int kSettledReadAttempts = 12;
inline constexpr int kFirstSettledReadPauseMilliseconds = 5;
inline constexpr int kLongestSettledReadPauseMilliseconds = 80;
// The game writes its files in blocks of this size.
inline constexpr std::uint64_t kGameBlockBytes = 512;

// Opens `path` for input on channel `number`, runs `load` over it and closes it. When `load`
// ends with 62 "Input past end of file", or the file's size or modification time differ after
// the read from before it, the file is read again after a pause, kSettledReadAttempts times in
// all. A short file that did not change while it was read fails at once with 62, unless it
// holds a whole number of the game's blocks (as a file does while the game writes it); a file
// still short at the last read fails with 62 too, and one that changed during every read fails
// with 70 "Permission denied", as a file that another program holds. Returns the identity of the
// file as read: what was loaded is the file as it stood then. Every other failure is the frame's
// fatal error, as without the repeats.
host::FileIdentity read_settled_file(textio::Channels& channels, std::string_view path, int number,
                                     const std::function<void()>& load);

}  // namespace scores

#endif  // SCORES_SETTLED_READ_H_
