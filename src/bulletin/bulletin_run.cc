#include "bulletin/bulletin_run.h"

#include <cstddef>
#include <string>

#include "bulletin/ansi_bulletin.h"
#include "bulletin/fame_bulletin.h"
#include "bulletin/output_names.h"
#include "bulletin/plain_bulletin.h"
#include "bulletin/ranking_report.h"
#include "bulletin/standings.h"
#include "bulletin/standings_json.h"
#include "bulletin/standings_page.h"
#include "bulletin/steps.h"
#include "frame/frame.h"
#include "scores/game_files.h"
#include "scores/period_history.h"
#include "scores/players_count.h"
#include "scores/roster_loading.h"
#include "scores/settled_read.h"
#include "textio/channels.h"
#include "textio/field_reader.h"

namespace bulletin {

namespace {

constexpr std::size_t kEntriesShown = 10;
constexpr float kMostShown = kEntriesShown;
constexpr std::size_t kPeriodsShown = 10;

struct BulletinPaths {
  std::string ansi;
  std::string plain;
};

// The configuration holds seven fields; the game uses the first five, the bulletins the last
// two. Each is read on its own.
BulletinPaths read_bulletin_paths(textio::Channels& channels) {
  int field = 1;
  channels.set_reading_context(kChannel,
                               [&field] { return "field " + std::to_string(field) + " of 7"; });
  for (; field <= 5; ++field) textio::read_string_field(channels, kChannel);
  BulletinPaths paths;
  paths.ansi = textio::read_string_field(channels, kChannel);
  ++field;
  paths.plain = textio::read_string_field(channels, kChannel);
  return paths;
}

}  // namespace

void run_bulletin(textio::Channels& channels, frame::Frame& frame,
                  const StandingsOutputs& outputs) {
  if (outputs.fame && !outputs.history) {
    frame.refuse("option '--fame' requires '--history', the periods that it shows");
  }
  frame.at(kOpenConfiguration);
  const std::string configuration = frame.command_tail();
  const std::string configuration_typed = frame.typed_command_tail();
  channels.open_configuration_channel(configuration, kChannel, configuration_typed);

  frame.at(kReadConfiguration);
  const BulletinPaths paths = read_bulletin_paths(channels);
  channels.close_channel(kChannel);
  refuse_outputs_over_run_files(
      channels, frame, {configuration, configuration_typed, paths.ansi, paths.plain}, outputs);

  frame.at(kLoadRoster);
  // Ranked as it is read: the ranking step has nothing left to do.
  scores::SingleRoster roster;
  scores::read_settled_file(channels, scores::kRosterFile, kChannel, [&] {
    roster =
        scores::load_single_roster(channels, kChannel, scores::Sizing::kFromCount, kEntriesShown);
  });

  frame.at(kRankRoster);
  const float shown = roster.count > kMostShown ? kMostShown : roster.count;
  if (textio::DryRun* dry_run = channels.dry_run()) tell_ranking(*dry_run, roster, shown);
  std::optional<Standings> standings;
  if (outputs.page || outputs.json) {
    standings = make_standings(kGameTitle, roster, shown, scores::players_count(roster.count),
                               frame.local_time());
  }

  // Read before any output is judged or written, so that a history that is no history leaves every
  // file as it was.
  std::optional<scores::PeriodHistory> history;
  if (outputs.history) {
    frame.at(kReadHistory);
    history = scores::read_period_history(channels, *outputs.history, kChannel, kPeriodsShown);
  }
  const scores::PeriodHistory* shown_history = history ? &*history : nullptr;

  // Every file that the run writes is judged before the first is written, each at the step of
  // its own open, so that a path that must not be followed leaves every file as it was.
  frame.at(kOpenAnsiBulletin);
  channels.refuse_untrusted_output(paths.ansi);
  frame.at(kOpenPlainBulletin);
  channels.refuse_untrusted_output(paths.plain);
  if (outputs.page) {
    frame.at(kOpenStandingsPage);
    channels.refuse_untrusted_native_output(*outputs.page);
  }
  if (outputs.json) {
    frame.at(kOpenStandingsJson);
    channels.refuse_untrusted_native_output(*outputs.json);
  }
  if (outputs.fame) {
    frame.at(kOpenFame);
    channels.refuse_untrusted_native_output(*outputs.fame);
  }

  frame.at(kWriteAnsiBulletin);
  write_ansi_bulletin(channels, paths.ansi, kGameTitle, roster, shown);

  frame.at(kWritePlainBulletin);
  write_plain_bulletin(channels, paths.plain, kGameTitle, roster, shown);

  if (outputs.page) {
    frame.at(kWriteStandingsPage);
    write_standings_page(channels, *outputs.page, *standings, shown_history);
  }
  if (outputs.json) {
    frame.at(kWriteStandingsJson);
    write_standings_json(channels, *outputs.json, *standings, shown_history);
  }
  if (outputs.fame) {
    frame.at(kWriteFame);
    write_fame_bulletin(channels, *outputs.fame, kGameTitle, *history);
  }
}

}  // namespace bulletin
