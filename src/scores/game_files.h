// The game's data files in the game directory, and the one channel through which the programs
// open every file, one file at a time.
#ifndef SCORES_GAME_FILES_H_
#define SCORES_GAME_FILES_H_

#include <string_view>

namespace textio {
class Channels;
}

namespace scores {

inline constexpr std::string_view kRosterFile = "player.dat";
inline constexpr std::string_view kHighScoreFile = "hiscore.dat";
inline constexpr int kFileChannel = 2;

// Writes the roster of a period that nobody has played yet to the output channel `number`: the
// count 0 and no entry.
void write_empty_roster(textio::Channels& channels, int number);

}  // namespace scores

#endif  // SCORES_GAME_FILES_H_
