// The steps of the bulletin run as a fatal report shows them, and the one channel number that
// every file of the run goes through.
//
// Locations (area:position) of the fatal report:
//   0041:0001  open the configuration file named by the command tail
//   0041:0002  read the configuration file (seven fields) and close it
//   0041:0003  open player.dat, load the roster, close it
//   0041:0004  rank the roster
//   0041:0005  write the ANSI bulletin (the writer then marks its own steps)
//   0041:0006  write the plain bulletin (likewise)
//   0041:0007  write the standings page of --html (likewise)
//   0041:0008  write the standings as JSON of --json (likewise)
//   0042:NNNN  ANSI bulletin: 0000 the open, NNNN the number of the line being written (from 1),
//              one past the last line the close
//   0043:NNNN  plain bulletin, numbered the same way
//   0044:NNNN  the standings page (--html), numbered the same way
//   0045:NNNN  the standings as JSON (--json), numbered the same way
#ifndef BULLETIN_STEPS_H_
#define BULLETIN_STEPS_H_

#include <cstdint>

#include "frame/frame.h"
#include "scores/game_files.h"

namespace bulletin {

inline constexpr int kChannel = scores::kFileChannel;

inline constexpr std::uint16_t kRunArea = 0x0041;
inline constexpr std::uint16_t kAnsiArea = 0x0042;
inline constexpr std::uint16_t kPlainArea = 0x0043;
inline constexpr std::uint16_t kPageArea = 0x0044;
inline constexpr std::uint16_t kJsonArea = 0x0045;

inline constexpr frame::Location kOpenConfiguration{kRunArea, 1};
inline constexpr frame::Location kReadConfiguration{kRunArea, 2};
inline constexpr frame::Location kLoadRoster{kRunArea, 3};
inline constexpr frame::Location kRankRoster{kRunArea, 4};
inline constexpr frame::Location kWriteAnsiBulletin{kRunArea, 5};
inline constexpr frame::Location kWritePlainBulletin{kRunArea, 6};
inline constexpr frame::Location kWriteStandingsPage{kRunArea, 7};
inline constexpr frame::Location kWriteStandingsJson{kRunArea, 8};

// The opens of the outputs, where the run judges each before it writes the first.
inline constexpr frame::Location kOpenAnsiBulletin{kAnsiArea, 0};
inline constexpr frame::Location kOpenPlainBulletin{kPlainArea, 0};
inline constexpr frame::Location kOpenStandingsPage{kPageArea, 0};
inline constexpr frame::Location kOpenStandingsJson{kJsonArea, 0};

}  // namespace bulletin

#endif  // BULLETIN_STEPS_H_
