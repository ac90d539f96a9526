// The rows of a program's table of failures: the locations that its fatal reports can name, with
// what the program was doing there, and the statuses that its runs can end with. Each program's
// table is its steps.h (bulletin/, maint/, init/); the locations of the start of every run are
// the program wiring's (app/steps.h), those of its end the frame's, below. The help texts are made
// from these tables, and a test holds the manual pages and the guides to them.
#ifndef FRAME_STEPS_H_
#define FRAME_STEPS_H_

#include <cstdint>
#include <string_view>

#include "frame/error_number.h"
#include "frame/frame.h"
#include "host/real_host.h"

namespace frame {

// The hosts whose failures give a row: some come from one family alone (running as root, the
// device faults that only Windows reports).
enum class OnHosts : std::uint8_t { kEvery, kPosixOnly, kWindowsOnly };

constexpr bool holds_on(OnHosts hosts, host::HostFamily family) {
  switch (hosts) {
    case OnHosts::kEvery:
      return true;
    case OnHosts::kPosixOnly:
      return family == host::HostFamily::kPosix;
    case OnHosts::kWindowsOnly:
      return family == host::HostFamily::kWindows;
  }
  return false;
}

// A location and what the program was doing there. A row of a numbered area stands for every
// position of the area, which counts the lines of a file ("0042:NNNN"; its position is 0).
struct StepRow {
  Location location;
  std::string_view doing;
  bool numbered = false;
  OnHosts hosts = OnHosts::kEvery;
};

// An error number that a run can end with.
struct StatusRow {
  ErrorNumber number;
  OnHosts hosts = OnHosts::kEvery;
};

// While the end sequence runs, the frame's own code is the step under way, so that a failure at
// the close of a channel is reported here rather than at the main routine's last step.
inline constexpr std::uint16_t kEndSequenceArea = 0x0001;
inline constexpr Location kNormalEndLocation{kEndSequenceArea, 0x0001};
inline constexpr Location kFatalEndLocation{kEndSequenceArea, 0x0002};

inline constexpr StepRow kEndSteps[] = {
    {kNormalEndLocation,
     "closing the files after a successful run (a full disk as the last lines go out)"},
    // Each restart of the end sequence after an end step raised a fatal error, too.
    {kFatalEndLocation, "closing the files after an earlier failure; its report follows the first"},
};

}  // namespace frame

#endif  // FRAME_STEPS_H_
