#include "maint/close_out.h"

#include <cstdint>
#include <string_view>

#include "frame/frame.h"
#include "scores/game_files.h"
#include "scores/high_scores.h"
#include "scores/roster.h"
#include "scores/roster_loading.h"
#include "textio/channels.h"

namespace maint {

namespace {

using scores::kFileChannel;
using scores::kHighScoreFile;
using scores::kRosterFile;

// Where a fatal report says the close-out stopped: area 0051, and the step under way.
//   0051:0001  reading hiscore.dat
//   0051:0002  loading player.dat
//   0051:0003  ranking the roster
//   0051:0004  writing hiscore.dat
//   0051:0005  emptying player.dat
constexpr std::uint16_t kArea = 0x0051;
constexpr frame::Location kAtReadHighScores{kArea, 0x0001};
constexpr frame::Location kAtLoadRoster{kArea, 0x0002};
constexpr frame::Location kAtRank{kArea, 0x0003};
constexpr frame::Location kAtWriteHighScores{kArea, 0x0004};
constexpr frame::Location kAtEmptyRoster{kArea, 0x0005};

}  // namespace

void close_period(textio::Channels& channels, frame::Frame& frame) {
  frame.at(kAtReadHighScores);
  channels.open_channel(kHighScoreFile, kFileChannel, textio::Mode::kInput);
  scores::HighScores high_scores = scores::read_high_scores(channels, kFileChannel);
  channels.close_channel(kFileChannel);

  frame.at(kAtLoadRoster);
  channels.open_channel(kRosterFile, kFileChannel, textio::Mode::kInput);
  // Ranked as it is read, keeping only the leader: the ranking step has nothing left to do.
  scores::DoubleRoster roster =
      scores::load_double_roster(channels, kFileChannel, scores::Sizing::kUnbounded, 1);
  channels.close_channel(kFileChannel);

  frame.at(kAtRank);
  const scores::Entry<double> leader = scores::first_entry(roster);
  high_scores.second_name = leader.name;
  high_scores.second_score = leader.score;

  frame.at(kAtWriteHighScores);
  channels.open_channel(kHighScoreFile, kFileChannel, textio::Mode::kOutput);
  scores::write_high_scores(channels, kFileChannel, high_scores);
  channels.close_channel(kFileChannel);

  frame.at(kAtEmptyRoster);
  channels.open_channel(kRosterFile, kFileChannel, textio::Mode::kOutput);
  scores::write_empty_roster(channels, kFileChannel);
  channels.close_channel(kFileChannel);
}

}  // namespace maint
