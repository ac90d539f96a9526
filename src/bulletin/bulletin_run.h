// The bulletin run: reads the two bulletin paths from the configuration file named on the
// command line, loads and ranks player.dat, and writes the ANSI and the plain bulletin of the
// (at most) ten best players.
#ifndef BULLETIN_BULLETIN_RUN_H_
#define BULLETIN_BULLETIN_RUN_H_

#include <string_view>

namespace frame {
class Frame;
}
namespace textio {
class Channels;
}

namespace bulletin {

inline constexpr std::string_view kGameTitle = "Glyphtangle";

// The main routine of gtbull. Every failure is a fatal error of the frame.
void run_bulletin(textio::Channels& channels, frame::Frame& frame);

}  // namespace bulletin

#endif  // BULLETIN_BULLETIN_RUN_H_
