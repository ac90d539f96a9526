#include "scores/settled_read.h"

#include <algorithm>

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
    const bool loaded = frame.attempt(ErrorNumber::kInputPastEndOfFile, load);
    const host::FileIdentity after = channels.identify(number);
    channels.close_channel(number);

    const bool settled = before == after;
    if (loaded && settled) return after;
    // The game writes whole blocks until its last one, so a file that it is still writing holds
    // a whole number of them; a short file of any other size that did not change is simply short.
    const bool short_for_good = settled && after.size % kGameBlockBytes != 0;
    if (!loaded && short_for_good) frame.fatal(ErrorNumber::kInputPastEndOfFile);
    if (attempt == kSettledReadAttempts) {
      // What a read that the file changed under holds is no roster the game ever wrote: the
      // file counts as busy, the message of a sharing violation.
      frame.fatal(loaded ? ErrorNumber::kPermissionDenied : ErrorNumber::kInputPastEndOfFile);
    }
    frame.pause(pause);
  }
}

}  // namespace scores
