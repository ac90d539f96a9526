// What every run of the three programs shares in their tables of failures (frame/steps.h): the
// locations before a program's first step, and the exit statuses of a command line that is
// answered or refused without a run.
#ifndef APP_STEPS_H_
#define APP_STEPS_H_

#include <cstdint>

#include "frame/frame.h"
#include "frame/steps.h"

namespace app {

inline constexpr std::uint16_t kStartArea = 0x0000;
inline constexpr frame::Location kAtSwitchOfUser{kStartArea, 0x0000};
inline constexpr frame::Location kAtDirectoryLock{kStartArea, 0x0001};

inline constexpr frame::StepRow kStartSteps[] = {
    {kAtSwitchOfUser,
     "before the first step: started by root, the program could not become the owner of the "
     "working directory, or refused a game directory of root's that others may write",
     false, frame::OnHosts::kPosixOnly},
    {kAtDirectoryLock,
     "before the first step: another run of these programs kept the game directory for 10 s"},
};

inline constexpr int kAnswered = 0;
inline constexpr int kAnswerNotWritten = 1;
inline constexpr int kRefusedCommandLine = frame::kRefusedStatus;

}  // namespace app

#endif  // APP_STEPS_H_
