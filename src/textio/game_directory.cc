/*
 * Each function makes one kind of host call on the working directory and turns its failure into a
 * fatal error naming that directory; only the lock is retried, and only after a sharing violation.
 */
#include "textio/game_directory.h"

#include <algorithm>
#include <string>

#include "frame/frame.h"
#include "frame/host_failure.h"
#include "host/files.h"

namespace textio {

void trust_game_directory(host::Files& files, frame::Frame& frame) {
  const host::HostFailure failure = files.trust_working_directory();
  if (!failure.failed()) return;
  frame.fatal(frame::error_for_host_failure(frame::HostStep::kOpenForInput, failure.error,
                                            frame::HandleKind::kDisk),
              "refusing the game directory " + failure.host_file + " as root: " + failure.told());
}

void lock_game_directory(host::Files& files, frame::Frame& frame) {
  int waited = 0;
  for (int pause = kFirstDirectoryLockPauseMilliseconds;; pause *= 2) {
    const host::HostFailure failure = files.lock_working_directory();
    if (!failure.failed()) return;
    if (failure != host::HostError::kSharingViolation) {
      frame.fatal(frame::error_for_host_failure(frame::HostStep::kOpenForInput, failure.error,
                                                frame::HandleKind::kDisk),
                  "cannot lock the game directory " + failure.host_file + ": " + failure.told());
    }
    // Tested after an attempt, so the lock gets one last try when the final pause is over.
    // Equality is enough because no pause exceeds what remains of the wait.
    if (waited == kDirectoryLockWaitMilliseconds) {
      frame.fatal(frame::ErrorNumber::kPermissionDenied,
                  "the game directory " + failure.host_file + " is busy: " + failure.told() +
                      " for " + std::to_string(kDirectoryLockWaitMilliseconds / 1000) +
                      " seconds now");
    }
    // The pauses double from 10 to 640 (1,270 in all), then come eight of 1,000 (9,270), then the
    // 730 left, exactly 10,000.
    const int next = std::min(
        {pause, kLongestDirectoryLockPauseMilliseconds, kDirectoryLockWaitMilliseconds - waited});
    frame.pause(next);
    waited += next;
  }
}

}  // namespace textio
