#include "init/data_files.h"

#include <cstdint>

#include "frame/frame.h"
#include "scores/game_files.h"
#include "scores/high_scores.h"
#include "textio/channels.h"

namespace init {

namespace {

// Where a fatal report says the initializer stopped: area 0061, and the file being written.
//   0061:0001  writing player.dat
//   0061:0002  writing hiscore.dat
constexpr std::uint16_t kArea = 0x0061;
constexpr frame::Location kAtRoster{kArea, 0x0001};
constexpr frame::Location kAtHighScores{kArea, 0x0002};

}  // namespace

void initialize_data_files(textio::Channels& channels, frame::Frame& frame) {
  // Both files are judged before the first is written.
  frame.at(kAtRoster);
  channels.refuse_untrusted_output(scores::kRosterFile);
  frame.at(kAtHighScores);
  channels.refuse_untrusted_output(scores::kHighScoreFile);

  frame.at(kAtRoster);
  channels.open_channel(scores::kRosterFile, scores::kFileChannel, textio::Mode::kOutput);
  scores::write_empty_roster(channels, scores::kFileChannel);
  channels.close_channel(scores::kFileChannel);

  frame.at(kAtHighScores);
  channels.open_channel(scores::kHighScoreFile, scores::kFileChannel, textio::Mode::kOutput);
  scores::write_blank_high_scores(channels, scores::kFileChannel);
  channels.close_channel(scores::kFileChannel);
}

}  // namespace init
