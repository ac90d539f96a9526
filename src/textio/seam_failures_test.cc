#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "fake/fake_seam.h"
#include "frame/host_failure.h"
#include "support/fake_program.h"
#include "textio/channels.h"
#include "textio/field_reader.h"

namespace textio {
namespace {

using frame::ErrorNumber;

// The whole way from the system to the program: a call of the seam failing with an errno during
// a host step of a channel gives one error number, and a failing replacement keeps the old file.
TEST(HostFailure, EachSeamCallDuringEachStepGivesItsErrorNumber) {
  using host::SeamCall;
  enum class Step { kRead, kReplace, kCreate };
  enum class After { kOld, kNew };
  struct Row {
    Step step;
    SeamCall call;
    int error;
    ErrorNumber expected;
    After after = After::kOld;
    const char* on_path = nullptr;  // only the calls on this path fail
    int nth = 0;                    // only the nth such call fails; 0: each
  };
  const Row rows[] = {
      // Opening data.txt for reading and reading it.
      {Step::kRead, SeamCall::kLstat, EIO, ErrorNumber::kDeviceIoError},
      {Step::kRead, SeamCall::kLstat, ENOMEM, ErrorNumber::kOutOfMemory},
      {Step::kRead, SeamCall::kOpen, EIO, ErrorNumber::kDeviceIoError},
      {Step::kRead, SeamCall::kOpen, EMFILE, ErrorNumber::kTooManyFiles},
      {Step::kRead, SeamCall::kOpen, EACCES, ErrorNumber::kPathFileAccessError},
      {Step::kRead, SeamCall::kOpen, EAGAIN, ErrorNumber::kPermissionDenied},
      {Step::kRead, SeamCall::kOpen, EINVAL, ErrorNumber::kPathFileAccessError},
      {Step::kRead, SeamCall::kFstat, EIO, ErrorNumber::kDeviceIoError},
      {Step::kRead, SeamCall::kFstat, EINTR, ErrorNumber::kNone},
      {Step::kRead, SeamCall::kRead, EIO, ErrorNumber::kDeviceIoError},
      // Replacing data.txt.
      {Step::kReplace, SeamCall::kRemovalRefused, EIO, ErrorNumber::kDeviceIoError},
      {Step::kReplace, SeamCall::kOpen, ENOSPC, ErrorNumber::kDiskFull, After::kOld, "/game"},
      {Step::kReplace, SeamCall::kOpen, EIO, ErrorNumber::kDeviceIoError, After::kOld, "/game"},
      {Step::kReplace, SeamCall::kOpen, EMFILE, ErrorNumber::kTooManyFiles, After::kOld, "/game"},
      {Step::kReplace, SeamCall::kOpen, EACCES, ErrorNumber::kNone, After::kNew, "/game"},
      {Step::kReplace, SeamCall::kFstat, EIO, ErrorNumber::kDeviceIoError},
      {Step::kReplace, SeamCall::kFchown, EIO, ErrorNumber::kDeviceIoError},
      {Step::kReplace, SeamCall::kFchown, EPERM, ErrorNumber::kNone, After::kNew},
      {Step::kReplace, SeamCall::kSetAttribute, ENOSPC, ErrorNumber::kDiskFull},
      {Step::kReplace, SeamCall::kFchmod, ENOSPC, ErrorNumber::kDiskFull},
#ifdef EDQUOT
      {Step::kReplace, SeamCall::kOpen, EDQUOT, ErrorNumber::kDiskFull, After::kOld, "/game"},
      {Step::kReplace, SeamCall::kLinkUnnamed, EDQUOT, ErrorNumber::kDiskFull},
#endif
      {Step::kReplace, SeamCall::kFsync, ENOSPC, ErrorNumber::kDiskFull},
      {Step::kReplace, SeamCall::kFsync, EIO, ErrorNumber::kDeviceIoError},
      {Step::kReplace, SeamCall::kClose, EIO, ErrorNumber::kDeviceIoError},
      {Step::kReplace, SeamCall::kRename, ENOSPC, ErrorNumber::kDiskFull},
      {Step::kReplace, SeamCall::kRename, EBUSY, ErrorNumber::kPermissionDenied},
      // The directory's sync after the rename: the new file is in place, and the fault is told.
      {Step::kReplace, SeamCall::kFsync, EIO, ErrorNumber::kDeviceIoError, After::kNew, "/game", 2},
      // Creating new.txt.
      {Step::kCreate, SeamCall::kOpen, ENOSPC, ErrorNumber::kDiskFull},
      {Step::kCreate, SeamCall::kOpen, EMFILE, ErrorNumber::kTooManyFiles},
      {Step::kCreate, SeamCall::kOpen, EINVAL, ErrorNumber::kPathFileAccessError},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << host::seam_call_name(row.call) << " failing with errno "
                                    << row.error << " at step " << static_cast<int>(row.step));
    testing_support::FakeProgram program;
    program.seam->add_file("/game/data.txt", "old\r\n");
    program.seam->add_attribute("/game/data.txt", "user.origin", "game");
    int seen = 0;
    program.seam->add_failure_rule([&](const host::SeamRecord& call) {
      const bool on_path = row.on_path == nullptr || call.path == row.on_path;
      if (call.call != row.call || !on_path) return 0;
      // The rows are of the files' own calls: the walk that opens the directories on the way is
      // a step of its own, which the sweeps fail at each call.
      if (call.call == SeamCall::kOpen && (call.flags & host::kOpenDirectory) != 0) return 0;
      return row.nth == 0 || ++seen == row.nth ? row.error : 0;
    });
    const ErrorNumber got = program.run([&] {
      if (row.step == Step::kRead) {
        program.channels.open_channel("data.txt", 2, Mode::kInput);
        FieldReader(program.channels, 2).read_string();
        return;
      }
      program.channels.open_channel(row.step == Step::kCreate ? "new.txt" : "data.txt", 2,
                                    Mode::kOutput);
      program.channels.write_string_line(2, "new");
      program.channels.close_channel(2);
    });
    EXPECT_EQ(got, row.expected);
    if (row.step == Step::kReplace) {
      EXPECT_EQ(program.file("data.txt"), row.after == After::kOld ? "old\r\n" : "new\r\n");
      EXPECT_EQ(program.seam->attributes("/game/data.txt").count("user.origin"), 1u);
    }
    EXPECT_EQ(program.seam->names_in("/game").size(),
              row.step == Step::kCreate && program.seam->exists("/game/new.txt") ? 2u : 1u);
  }
}

}  // namespace
}  // namespace textio
