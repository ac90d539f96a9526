/*
 * Keeps the page, the JSON and the hall of fame from landing on a file that the run uses. The
 * names are resolved to file keys first, since two spellings can lead to one file. Each output is
 * then compared with the list and joins it, so the order of the three calls decides which of two
 * equal outputs is refused.
 */
#include "bulletin/output_names.h"

#include <optional>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "host/files.h"
#include "scores/game_files.h"
#include "textio/channels.h"

namespace bulletin {

namespace {

// A file of the run: the name to show, what it is to the run, and which file it leads to.
struct NamedFile {
  std::string_view shown;
  std::string_view what;
  std::optional<host::FileKey> key;
};

}  // namespace

void refuse_outputs_over_run_files(textio::Channels& channels, frame::Frame& frame,
                                   const RunFiles& files, const StandingsOutputs& outputs) {
  // A history alone needs no check: it is only read, so it matters only as a file that an output
  // could hit.
  if (!outputs.page && !outputs.json && !outputs.fame) return;
  std::vector<NamedFile> named = {
      {files.configuration_typed, "the configuration", channels.key_of(files.configuration)},
      {scores::kRosterFile, "the game's roster", channels.key_of(scores::kRosterFile)},
      {scores::kHighScoreFile, "the high scores", channels.key_of(scores::kHighScoreFile)},
      {files.ansi_bulletin, "the ANSI bulletin", channels.key_of(files.ansi_bulletin)},
      {files.plain_bulletin, "the plain bulletin", channels.key_of(files.plain_bulletin)},
  };
  if (outputs.history) {
    named.push_back({*outputs.history, "the history", channels.key_of_native(*outputs.history)});
  }
  const auto refuse_over_named = [&](const std::optional<std::string>& output,
                                     std::string_view what) {
    if (!output) return;
    const std::optional<host::FileKey> key = channels.key_of_native(*output);
    if (!key) return;  // the open meets whatever keeps it from being resolved
    for (const NamedFile& file : named) {
      // An entry that could not be resolved holds no key, and so never equals this one, which is
      // set.
      if (file.key == key) {
        frame.refuse("refusing to write " + std::string(what) + " over '" +
                     std::string(file.shown) + "', " + std::string(file.what));
      }
    }
    // With one path given for both page and JSON, the page passes and joins here, and the JSON is
    // then refused over it.
    named.push_back({*output, what, key});
  };
  refuse_over_named(outputs.page, "the page");
  refuse_over_named(outputs.json, "the JSON");
  refuse_over_named(outputs.fame, "the hall of fame");
}

}  // namespace bulletin
