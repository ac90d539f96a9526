// maint_floor: maint's run with the roster's fields left unread. It reads hiscore.dat, takes
// every byte of player.dat through its channel block by block, as the field reader's requests
// take them, and then rewrites hiscore.dat and empties player.dat with the same guarded
// replacements, swapped in together and watched through one pause. What a maint run costs beyond
// this one is the reading of the entries; bench/whole_runs.py --floor times it beside maint.
#include <string>
#include <string_view>

#include "app/run_program.h"
#include "frame/frame.h"
#include "scores/game_files.h"
#include "scores/high_scores.h"
#include "scores/settled_read.h"
#include "textio/channels.h"

namespace {

using scores::kFileChannel;

void close_out_unread(textio::Channels& channels, frame::Frame& /*frame*/,
                      const app::CommandLine& /*command_line*/) {
  scores::HighScores high_scores;
  const host::FileIdentity high_scores_read = scores::read_settled_file(
      channels, scores::kHighScoreFile, kFileChannel,
      [&] { high_scores = scores::read_high_scores(channels, kFileChannel); });

  const host::FileIdentity roster_read =
      scores::read_settled_file(channels, scores::kRosterFile, kFileChannel, [&] {
        textio::InputChannel input = channels.input(kFileChannel);
        for (std::string_view bytes = input.available(); !bytes.empty();
             bytes = input.available()) {
          input.skip(bytes.size());
        }
      });

  // Both swapped in, then one pause for the two, as a close-out does.
  channels.open_channel(scores::kHighScoreFile, kFileChannel, textio::Mode::kOutput);
  channels.require_unchanged(kFileChannel, high_scores_read);
  scores::write_high_scores(channels, kFileChannel, high_scores);
  channels.close_channel_for_settling(kFileChannel);

  channels.open_channel(scores::kRosterFile, kFileChannel, textio::Mode::kOutput);
  channels.require_unchanged(kFileChannel, roster_read);
  scores::write_empty_roster(channels, kFileChannel);
  channels.close_channel_for_settling(kFileChannel);
  channels.settle_replacements();
}

}  // namespace

int main(int argc, char** argv) {
  // No table of failures: a benchmark, not a program that an operator runs.
  static const app::ProgramInfo program{"maint_floor",
                                        "MFLOOR  ",
                                        [] { return std::string("Usage: maint_floor\n"); },
                                        close_out_unread,
                                        {},
                                        {},
                                        {}};
  return app::run_program(argc, argv, program);
}
