/*
 * Rewrites two data files in their empty state, one after the other, once both targets have been
 * checked.
 */
#include "init/data_files.h"

#include "frame/frame.h"
#include "init/steps.h"
#include "scores/game_files.h"
#include "scores/high_scores.h"
#include "textio/channels.h"

namespace init {

void initialize_data_files(textio::Channels& channels, frame::Frame& frame) {
  // Both files are judged before the first is written.
  frame.at(kAtRoster);
  channels.refuse_untrusted_output(scores::kRosterFile);
  frame.at(kAtHighScores);
  channels.refuse_untrusted_output(scores::kHighScoreFile);

  // The checks left the step at the high scores; it is set back so that a failure here is reported
  // under the roster.
  frame.at(kAtRoster);
  channels.open_channel(scores::kRosterFile, scores::kFileChannel, textio::Mode::kOutput);
  scores::write_empty_roster(channels, scores::kFileChannel);
  // Closed before the next open, which uses the same channel.
  channels.close_channel(scores::kFileChannel);

  frame.at(kAtHighScores);
  channels.open_channel(scores::kHighScoreFile, scores::kFileChannel, textio::Mode::kOutput);
  scores::write_blank_high_scores(channels, scores::kFileChannel);
  channels.close_channel(scores::kFileChannel);
}

}  // namespace init
