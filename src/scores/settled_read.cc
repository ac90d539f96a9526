#include "scores/settled_read.h"

#include <algorithm>
#include <string>

#include "frame/frame.h"
#include "textio/channels.h"

namespace scores {

host::FileIdentity read_settled_file(textio::Channels& channels, std::string_view path, int number,
                                     const std::function<void()>& load) {
  using frame::ErrorNumber;
  frame::Frame& frame = channels.frame();
  int pause = kFirstSettledReadPauseMilliseconds;
  for (int attempt = 1;;
       ++attempt, pause = std::min(2 * pause, kLongestSettledReadPauseMilliseconds)) {
    channels.open_channel(path, number, textio::Mode::kInput);
    const host::FileIdentity before = channels.identify(number);
    std::string short_read;  // what the load said of the file's end
    const bool loaded = frame.attempt(ErrorNumber::kInputPastEndOfFile, load, &short_read);
    if (short_read.empty()) short_read = std::string(path) + ": the file ends too soon";
    const host::FileIdentity after = channels.identify(number);
    channels.close_channel(number);

    const bool settled = before == after;
    if (loaded && settled) return after;
    // The game writes whole blocks until its last one, so a file that it is still writing holds
    // a whole number of them; a short file of any other size that did not change is simply short.
    const bool short_for_good = settled && after.size % kGameBlockBytes != 0;
    if (!loaded && short_for_good) frame.fatal(ErrorNumber::kInputPastEndOfFile, short_read);
    if (attempt == kSettledReadAttempts) {
      // What a read that the file changed under holds is no roster the game ever wrote: the
      // file counts as busy, the message of a sharing violation.
      const std::string reads = std::to_string(kSettledReadAttempts) + " reads";
      if (loaded) {
        frame.fatal(ErrorNumber::kPermissionDenied,
                    "cannot read '" + std::string(path) +
                        "': another program changed it during each of " + reads);
      }
      frame.fatal(ErrorNumber::kInputPastEndOfFile, short_read + " (at each of " + reads + ")");
    }
    frame.pause(pause);
  }
}

}  // namespace scores
