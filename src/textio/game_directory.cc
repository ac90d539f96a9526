/*
 * Turns a working directory that the host refuses to trust or to lock into a fatal error carrying
 * the host's own reason, numbered like a refused open for input, except that a lock held elsewhere
 * is first retried with growing pauses.
 */
#include "textio/game_directory.h"

#include <algorithm>
#include <string>

#include "frame/frame.h"
#include "host/files.h"
#include "textio/host_failure.h"

namespace textio {

void trust_game_directory(host::Files& files, frame::Frame& frame) {
  const host::HostError error = files.trust_working_directory();
  if (error == host::HostError::kNone) return;
  const host::FailureNote& note = files.last_failure();
  frame.fatal(error_for_host_failure(HostStep::kOpenForInput, error, HandleKind::kDisk),
              "refusing the game directory " + note.host_file + " as root: " + note.reason);
}

void lock_game_directory(host::Files& files, frame::Frame& frame) {
  int waited = 0;
  for (int pause = kFirstDirectoryLockPauseMilliseconds;; pause *= 2) {
    const host::HostError error = files.lock_working_directory();
    if (error == host::HostError::kNone) return;
    const host::FailureNote& note = files.last_failure();
    if (error != host::HostError::kSharingViolation) {
      frame.fatal(error_for_host_failure(HostStep::kOpenForInput, error, HandleKind::kDisk),
                  "cannot lock the game directory " + note.host_file + ": " + note.reason);
    }
    if (waited == kDirectoryLockWaitMilliseconds) {
      frame.fatal(frame::ErrorNumber::kPermissionDenied,
                  "the game directory " + note.host_file + " is busy: " + note.reason + " for " +
                      std::to_string(kDirectoryLockWaitMilliseconds / 1000) + " seconds now");
    }
    // Clipping to the time left makes `waited` land exactly on 10,000, which the equality test
    // above needs: the pauses from 10 to 640 add up to 1,270, eight of 1,000 make 9,270, and the
    // last is 730.
    const int next = std::min(
        {pause, kLongestDirectoryLockPauseMilliseconds, kDirectoryLockWaitMilliseconds - waited});
    frame.pause(next);
    waited += next;
  }
}

}  // namespace textio
