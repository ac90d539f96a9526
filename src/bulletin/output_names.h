// gtbull's own outputs never take the place of a file of the run: the page of --html, the JSON
// of --json and the hall of fame of --fame may not name the configuration, the roster,
// hiscore.dat, a bulletin of the configuration, the history of --history or each other. The
// history itself, which is only read, may name any file: a file that is no history fails as
// one. The configuration's bulletin paths keep their freedom (a bulletin
// may replace player.dat, as it always could); the two options are the operator's typing, where
// a slip would cost the period's players.
#ifndef BULLETIN_OUTPUT_NAMES_H_
#define BULLETIN_OUTPUT_NAMES_H_

#include <string_view>

#include "bulletin/bulletin_run.h"

namespace frame {
class Frame;
}
namespace textio {
class Channels;
}

namespace bulletin {

// The files that a bulletin run reads and writes by the names it was given.
struct RunFiles {
  std::string_view configuration;  // as the command line shaped it for the path rules
  std::string_view configuration_typed;
  std::string_view ansi_bulletin;
  std::string_view plain_bulletin;
};

// Ends the run with Frame::refuse ("refusing to write the page over 'player.dat', the game's
// roster") when an output of `outputs` leads to the same file as one of `files` or as the other
// output: the same file where it exists, the same directory and name where it does not yet.
// Nothing has been written when it is asked.
void refuse_outputs_over_run_files(textio::Channels& channels, frame::Frame& frame,
                                   const RunFiles& files, const StandingsOutputs& outputs);

}  // namespace bulletin

#endif  // BULLETIN_OUTPUT_NAMES_H_
