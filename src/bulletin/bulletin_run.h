// The bulletin run: reads the two bulletin paths from the configuration file named on the
// command line, loads and ranks player.dat, and writes the ANSI and the plain bulletin of the
// (at most) ten best players.
#ifndef BULLETIN_BULLETIN_RUN_H_
#define BULLETIN_BULLETIN_RUN_H_

#include <optional>
#include <string>
#include <string_view>

namespace frame {
class Frame;
}
namespace textio {
class Channels;
}

namespace bulletin {

inline constexpr std::string_view kGameTitle = "Glyphtangle";

// What gtbull writes besides the two bulletins when it is asked to: the standings page (--html)
// and the standings as JSON (--json), the past periods of maint's history.csv added to them
// (--history), and the hall of fame bulletin of those periods (--fame), at host paths as the
// operator types them.
struct StandingsOutputs {
  std::optional<std::string> page;
  std::optional<std::string> json;
  std::optional<std::string> history;  // read, never written
  std::optional<std::string> fame;
};

// The main routine of gtbull. Every failure is a fatal error of the frame. The history is read
// after the roster and before anything is written, so that a history that cannot be read leaves
// every file as it was. The standings page, the JSON and then the hall of fame come after the
// bulletins, so that the bulletins never depend on them. A hall of fame asked for without a
// history is refused (status 2) before any file is touched.
void run_bulletin(textio::Channels& channels, frame::Frame& frame,
                  const StandingsOutputs& outputs = {});

}  // namespace bulletin

#endif  // BULLETIN_BULLETIN_RUN_H_
