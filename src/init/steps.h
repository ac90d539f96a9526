// The steps of the initializer as a fatal report shows them, area 0061 and the file being
// written, and the statuses that a run can end with. Every location that a run of gtinit can give
// is a row of kSteps (frame/steps.h says how the tables are used).
#ifndef INIT_STEPS_H_
#define INIT_STEPS_H_

#include <cstdint>

#include "frame/error_number.h"
#include "frame/frame.h"
#include "frame/steps.h"

namespace init {

inline constexpr std::uint16_t kArea = 0x0061;

inline constexpr frame::Location kAtRoster{kArea, 0x0001};
inline constexpr frame::Location kAtHighScores{kArea, 0x0002};

inline constexpr frame::StepRow kSteps[] = {
    {kAtRoster, "gtinit: writing player.dat"},
    {kAtHighScores, "gtinit: writing hiscore.dat"},
};

inline constexpr frame::StatusRow kStatuses[] = {
    {frame::ErrorNumber::kOutOfMemory},
    // A disk that reports a write fault.
    {frame::ErrorNumber::kDeviceFault, frame::OnHosts::kWindowsOnly},
    {frame::ErrorNumber::kDeviceIoError},
    {frame::ErrorNumber::kDiskFull},
    {frame::ErrorNumber::kBadFileName},
    {frame::ErrorNumber::kTooManyFiles},
    {frame::ErrorNumber::kDeviceUnavailable},
    {frame::ErrorNumber::kPermissionDenied},
    // The game directory on a drive without its medium or with one that it cannot read.
    {frame::ErrorNumber::kDiskNotReady},
    {frame::ErrorNumber::kDiskMediaError},
    {frame::ErrorNumber::kPathFileAccessError},
    {frame::ErrorNumber::kPathNotFound},
};

}  // namespace init

#endif  // INIT_STEPS_H_
