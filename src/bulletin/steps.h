// The steps of the bulletin run as a fatal report shows them, the statuses that a run can end with,
// and the one channel number that every file of the run goes through. Every location that a run
// of gtbull can give is a row of kSteps (frame/steps.h says how the tables are used).
#ifndef BULLETIN_STEPS_H_
#define BULLETIN_STEPS_H_

#include <cstdint>

#include "frame/error_number.h"
#include "frame/frame.h"
#include "frame/steps.h"
#include "scores/game_files.h"

namespace bulletin {

inline constexpr int kChannel = scores::kFileChannel;

inline constexpr std::uint16_t kRunArea = 0x0041;
inline constexpr std::uint16_t kAnsiArea = 0x0042;
inline constexpr std::uint16_t kPlainArea = 0x0043;
inline constexpr std::uint16_t kPageArea = 0x0044;
inline constexpr std::uint16_t kJsonArea = 0x0045;
inline constexpr std::uint16_t kFameArea = 0x0046;

inline constexpr frame::Location kOpenConfiguration{kRunArea, 1};
inline constexpr frame::Location kReadConfiguration{kRunArea, 2};
inline constexpr frame::Location kLoadRoster{kRunArea, 3};
inline constexpr frame::Location kRankRoster{kRunArea, 4};
inline constexpr frame::Location kWriteAnsiBulletin{kRunArea, 5};
inline constexpr frame::Location kWritePlainBulletin{kRunArea, 6};
inline constexpr frame::Location kWriteStandingsPage{kRunArea, 7};
inline constexpr frame::Location kWriteStandingsJson{kRunArea, 8};
inline constexpr frame::Location kReadHistory{kRunArea, 9};
inline constexpr frame::Location kWriteFame{kRunArea, 10};

// The opens of the outputs, where the run judges each before it writes the first.
inline constexpr frame::Location kOpenAnsiBulletin{kAnsiArea, 0};
inline constexpr frame::Location kOpenPlainBulletin{kPlainArea, 0};
inline constexpr frame::Location kOpenStandingsPage{kPageArea, 0};
inline constexpr frame::Location kOpenStandingsJson{kJsonArea, 0};
inline constexpr frame::Location kOpenFame{kFameArea, 0};

// The writers mark their own steps in their areas: 0000 the open, then the line being written,
// from 1, and one past the last line the close (numbered_lines.h).
inline constexpr frame::StepRow kSteps[] = {
    {kOpenConfiguration, "gtbull: opening the configuration named on the command line"},
    {kReadConfiguration, "gtbull: reading the seven fields of the configuration file"},
    {kLoadRoster, "gtbull: reading player.dat"},
    {kRankRoster, "gtbull: ranking the roster"},
    {kWriteAnsiBulletin, "gtbull: the ANSI bulletin, before its file is opened"},
    {kWritePlainBulletin, "gtbull: the plain bulletin, before its file is opened"},
    {kWriteStandingsPage, "gtbull --html: the standings page, before its file is opened"},
    {kWriteStandingsJson, "gtbull --json: the JSON, before its file is opened"},
    {kReadHistory, "gtbull --history: reading the history of the closed periods"},
    {kWriteFame, "gtbull --fame: the hall of fame, before its file is opened"},
    {kOpenAnsiBulletin,
     "gtbull, the ANSI bulletin: 0000 its open, then the line being written (0001 the first), one "
     "past the last its close",
     true},
    {kOpenPlainBulletin, "gtbull, the plain bulletin, numbered the same way", true},
    {kOpenStandingsPage, "gtbull --html, the standings page, numbered the same way", true},
    {kOpenStandingsJson, "gtbull --json, the JSON, numbered the same way", true},
    {kOpenFame, "gtbull --fame, the hall of fame, numbered the same way", true},
};

inline constexpr frame::StatusRow kStatuses[] = {
    {frame::ErrorNumber::kIllegalFunctionCall},
    {frame::ErrorNumber::kOverflow},
    {frame::ErrorNumber::kOutOfMemory},
    {frame::ErrorNumber::kSubscriptOutOfRange},
    {frame::ErrorNumber::kTypeMismatch},
    // A device that reports a write fault, or a printer out of paper, as it is opened.
    {frame::ErrorNumber::kDeviceFault, frame::OnHosts::kWindowsOnly},
    {frame::ErrorNumber::kOutOfPaper, frame::OnHosts::kWindowsOnly},
    {frame::ErrorNumber::kBadFileNameOrNumber},
    {frame::ErrorNumber::kFileNotFound},
    {frame::ErrorNumber::kDeviceIoError},
    {frame::ErrorNumber::kDiskFull},
    {frame::ErrorNumber::kInputPastEndOfFile},
    {frame::ErrorNumber::kBadFileName},
    {frame::ErrorNumber::kTooManyFiles},
    {frame::ErrorNumber::kDeviceUnavailable},
    {frame::ErrorNumber::kPermissionDenied},
    {frame::ErrorNumber::kDiskNotReady},
    {frame::ErrorNumber::kDiskMediaError},
    {frame::ErrorNumber::kPathFileAccessError},
    {frame::ErrorNumber::kPathNotFound},
};

}  // namespace bulletin

#endif  // BULLETIN_STEPS_H_
