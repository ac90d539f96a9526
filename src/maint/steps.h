// The steps of the close-out as a fatal report shows them, all in area 0051, and the statuses that
// a run can end with. Every location that a run of maint can give is a row of kSteps
// (frame/steps.h says how the tables are used).
#ifndef MAINT_STEPS_H_
#define MAINT_STEPS_H_

#include <cstdint>

#include "frame/error_number.h"
#include "frame/frame.h"
#include "frame/steps.h"

namespace maint {

inline constexpr std::uint16_t kArea = 0x0051;

inline constexpr frame::Location kAtReadHighScores{kArea, 0x0001};
inline constexpr frame::Location kAtLoadRoster{kArea, 0x0002};
inline constexpr frame::Location kAtRank{kArea, 0x0003};
inline constexpr frame::Location kAtWriteHighScores{kArea, 0x0004};
inline constexpr frame::Location kAtEmptyRoster{kArea, 0x0005};
// --archive (archive.cc), before anything of the game is replaced; the last one while a close-out
// that is done again takes back what it archived.
inline constexpr frame::Location kAtCopyRoster{kArea, 0x0006};
inline constexpr frame::Location kAtAddHistoryLine{kArea, 0x0007};
inline constexpr frame::Location kAtWithdrawArchive{kArea, 0x0008};

inline constexpr frame::StepRow kSteps[] = {
    {kAtReadHighScores, "maint: reading hiscore.dat"},
    {kAtLoadRoster, "maint: reading player.dat"},
    {kAtRank, "maint: ranking the roster"},
    {kAtWriteHighScores, "maint: writing hiscore.dat"},
    {kAtEmptyRoster, "maint: writing the empty player.dat"},
    {kAtCopyRoster, "maint --archive: copying player.dat into the archive folder"},
    {kAtAddHistoryLine, "maint --archive: adding the period's line to history.csv"},
    {kAtWithdrawArchive,
     "maint --archive: taking the copy and the line back, as the game wrote a file meanwhile"},
};

inline constexpr frame::StatusRow kStatuses[] = {
    {frame::ErrorNumber::kIllegalFunctionCall},
    {frame::ErrorNumber::kOverflow},
    {frame::ErrorNumber::kOutOfMemory},
    {frame::ErrorNumber::kTypeMismatch},
    // A disk that reports a write fault.
    {frame::ErrorNumber::kDeviceFault, frame::OnHosts::kWindowsOnly},
    {frame::ErrorNumber::kFileNotFound},
    {frame::ErrorNumber::kDeviceIoError},
    {frame::ErrorNumber::kDiskFull},
    {frame::ErrorNumber::kInputPastEndOfFile},
    {frame::ErrorNumber::kBadFileName},
    {frame::ErrorNumber::kTooManyFiles},
    {frame::ErrorNumber::kDeviceUnavailable},
    {frame::ErrorNumber::kPermissionDenied},
    // The game directory, or the archive folder, on a drive without its medium or with one that
    // it cannot read.
    {frame::ErrorNumber::kDiskNotReady},
    {frame::ErrorNumber::kDiskMediaError},
    {frame::ErrorNumber::kPathFileAccessError},
    {frame::ErrorNumber::kPathNotFound},
};

}  // namespace maint

#endif  // MAINT_STEPS_H_
