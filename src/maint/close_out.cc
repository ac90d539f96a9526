#include "maint/close_out.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame/frame.h"
#include "maint/archive.h"
#include "maint/steps.h"
#include "numeric/number_text.h"
#include "scores/code_page_437.h"
#include "scores/game_files.h"
#include "scores/high_scores.h"
#include "scores/players_count.h"
#include "scores/roster.h"
#include "scores/roster_loading.h"
#include "scores/settled_read.h"
#include "textio/channels.h"
#include "textio/dry_run.h"

namespace maint {

namespace {

using scores::kFileChannel;
using scores::kHighScoreFile;
using scores::kRosterFile;

// The game may add a player or write the first entry while a close-out runs; then the close-out is
// done again from the start, after a pause, so that nothing the game wrote is lost. Each pause is
// twice the one before, so that repeats do not keep meeting a game that writes at a steady pace at
// the same point. The first entry of hiscore.dat goes through each close-out unchanged, so
// repeating one leaves what a single one would.
constexpr int kCloseOutAttempts = 5;
constexpr int kFirstCloseOutPauseMilliseconds = 10;

// What a close-out has put in the archive folder, and the roster it archived.
struct ArchiveTaken {
  Archived archived;
  host::FileIdentity roster_read;
};

// What a dry run tells of hiscore.dat: the leader it records, the name as history.csv has it.
std::string leader_note(const scores::Entry<double>& leader) {
  std::string score = numeric::text_form(leader.score);
  if (score.starts_with(' ')) score.erase(0, 1);
  return "its second entry the period's leader: " + scores::utf8_from_code_page_437(leader.name) +
         ", " + score;
}

// One close-out, from reading hiscore.dat to emptying player.dat. False when a file is no longer
// the one that was read as it is to be replaced, or is written as it is swapped out: both files
// stay then as the game left them.
bool close_out(textio::Channels& channels, frame::Frame& frame,
               const std::optional<std::string>& archive_directory, ArchiveTaken* taken) {
  frame.at(kAtReadHighScores);
  // The game alone writes the first entry: only the file read is replaced, so that an entry the
  // game writes meanwhile is not lost.
  scores::HighScores high_scores;
  const host::FileIdentity high_scores_read = scores::read_settled_file(
      channels, kHighScoreFile, kFileChannel,
      [&] { high_scores = scores::read_high_scores(channels, kFileChannel); });

  frame.at(kAtLoadRoster);
  // Ranked as it is read, keeping only the leader: the ranking step has nothing left to do.
  scores::DoubleRoster roster;
  const host::FileIdentity roster_read =
      scores::read_settled_file(channels, kRosterFile, kFileChannel, [&] {
        roster = scores::load_double_roster(channels, kFileChannel, scores::Sizing::kUnbounded, 1);
      });

  frame.at(kAtRank);
  const scores::Entry<double> leader = scores::first_entry(roster);
  high_scores.second_name = leader.name;
  high_scores.second_score = leader.score;

  // What the close-out writes is judged before it writes the first.
  frame.at(kAtWriteHighScores);
  channels.refuse_untrusted_output(kHighScoreFile);
  frame.at(kAtEmptyRoster);
  channels.refuse_untrusted_output(kRosterFile);

  // The roster is in the archive before anything of the game is replaced, so that no roster is
  // ever emptied without its copy. A close-out whose roster is not emptied takes its archive
  // back: only a roster that was emptied stands as a closed period. Should the run fail before
  // the roster is emptied, the end of the run takes it back (take_back_archive).
  Archived& archived = taken->archived;
  taken->roster_read = roster_read;
  if (archive_directory && !archive_roster(channels, frame, *archive_directory, roster_read, leader,
                                           scores::players_count(roster.count), &archived)) {
    return false;
  }
  const auto withdrawn = [&] {
    if (!archived.empty()) withdraw_archive(channels, frame, &archived);
    return false;
  };

  // hiscore.dat goes in, then player.dat, and both old files are watched through one pause for
  // a game that opened one as it was swapped out: then both go back, and the close-out is done
  // again.
  frame.at(kAtWriteHighScores);
  channels.open_channel(kHighScoreFile, kFileChannel, textio::Mode::kOutput);
  if (textio::DryRun* dry_run = channels.dry_run()) dry_run->tell(leader_note(leader));
  channels.require_unchanged(kFileChannel, high_scores_read);
  scores::write_high_scores(channels, kFileChannel, high_scores);
  if (!channels.close_channel_for_settling(kFileChannel)) return withdrawn();

  frame.at(kAtEmptyRoster);
  channels.open_channel(kRosterFile, kFileChannel, textio::Mode::kOutput);
  channels.require_unchanged(kFileChannel, roster_read);
  scores::write_empty_roster(channels, kFileChannel);
  if (!channels.close_channel_for_settling(kFileChannel)) {
    channels.put_back_replacements();
    return withdrawn();
  }
  if (!channels.settle_replacements()) return withdrawn();
  archived = Archived();  // the period is closed: its archive stands
  return true;
}

}  // namespace

void close_period(textio::Channels& channels, frame::Frame& frame,
                  const std::optional<std::string>& archive_directory) {
  // A run that fails once the roster's copy is in the archive takes it back at its end, which
  // comes after this routine has been left.
  const auto taken = std::make_shared<ArchiveTaken>();
  frame.register_end_step([&channels, &frame, taken] {
    if (frame.error_state() != frame::ErrorNumber::kNone) {
      take_back_archive(channels, frame, taken->roster_read, &taken->archived);
    }
  });
  int pause = kFirstCloseOutPauseMilliseconds;
  for (int attempt = 1; !close_out(channels, frame, archive_directory, taken.get());
       ++attempt, pause *= 2) {
    // The sharing violation's message: the game keeps its files busy.
    if (attempt == kCloseOutAttempts) {
      frame.fatal(frame::ErrorNumber::kPermissionDenied,
                  "cannot close the period: another program wrote hiscore.dat or player.dat "
                  "during each of " +
                      std::to_string(kCloseOutAttempts) + " close-outs");
    }
    frame.pause(pause);
  }
}

}  // namespace maint
