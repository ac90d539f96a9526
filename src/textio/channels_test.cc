/*
 * Runs channel operations against an in-memory host and checks the bytes, errors and directory
 * contents they leave behind. Each test sets up its own FakeProgram, adds files or injected
 * failures to its seam, and passes a body to run(), which hands back the fatal error that ended it
 * or kNone. Many bodies leave a channel open on purpose: the end-of-run step then closes or
 * discards it, so a check after run() also covers that step. Checks inside a body see the state
 * before it. The last two tests build their own Channels over the program's host and frame, to set
 * a dry run beside a real one.
 */
#include "textio/channels.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fake/fake_seam.h"
#include "support/fake_program.h"
#include "textio/dry_run.h"

namespace textio {
namespace {

using frame::ErrorNumber;
using host::SeamCall;
using host::SeamRecord;
using testing_support::FakeProgram;

// Writes that carried bytes to a file; a replaced file is written under a temporary name.
int file_writes(const host::FakeSeam& seam) {
  // A write of no bytes is not counted, so the total stands for blocks of data handed over.
  int writes = 0;
  for (const SeamRecord& record : seam.records()) {
    if (record.call == SeamCall::kWrite && record.size > 0) ++writes;
  }
  return writes;
}

// Pins down that text reaches a disk file byte for byte, with CR LF after each line and nothing
// else added. The 300-byte line mixes ESC with bytes from 80h to FFh, so wrapping, trimming or
// translating high bytes would show. The empty line and the spaces around the 0 must survive too.
TEST(Channels, WritesExactlyItsLines) {
  FakeProgram program;
  std::string long_line;
  for (int i = 0; i < 300; ++i) long_line += static_cast<char>(i % 3 == 0 ? 0x1B : 0x80 + i % 128);
  ASSERT_EQ(program.run([&] {
    program.channels.open_channel("out.txt", 2, Mode::kOutput);
    program.channels.write_string_line(2, "");
    program.channels.write_string_line(2, long_line);
    program.channels.write_string_line(2, " 0 ");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the b would become part of the escape. On disk 1Ah is kept as data, unlike on a
    // character device.
    program.channels.write_string_line(2,
                                       "a\x1A"
                                       "b");
    program.channels.close_channel(2);
  }),
            ErrorNumber::kNone);
  EXPECT_EQ(program.file("out.txt"), "\r\n" + long_line +
                                         "\r\n 0 \r\na\x1A"
                                         "b\r\n");
}

// The old file is far longer than the 5 bytes that replace it, so writing over it in place would
// leave a tail of z behind. The body does not close the channel; the end of the run does.
TEST(Channels, ReplacesAnExistingFileWhole) {
  FakeProgram program;
  program.seam->add_file("/game/old.txt", std::string(2000, 'z'));
  ASSERT_EQ(program.run([&] {
    program.channels.open_channel("old.txt", 2, Mode::kOutput);
    program.channels.write_string_line(2, "abc");
  }),
            ErrorNumber::kNone);
  EXPECT_EQ(program.file("old.txt"), "abc\r\n");
}

// Opening for output is enough to empty a file, even if no line follows. One file is closed by the
// body and the other by the end of the run, so both ways of closing are held to this, and channel
// 2 is free again after its first close.
TEST(Channels, ClosingWithoutLinesLeavesAnEmptyFile) {
  FakeProgram program;
  program.seam->add_file("/game/old.txt", "old contents\r\n");
  ASSERT_EQ(program.run([&] {
    program.channels.open_channel("old.txt", 2, Mode::kOutput);
    program.channels.close_channel(2);
    program.channels.open_channel("new.txt", 2, Mode::kOutput);
  }),
            ErrorNumber::kNone);
  EXPECT_EQ(program.file("old.txt"), "");
  EXPECT_EQ(program.file("new.txt"), "");
}

TEST(Channels, HandsOutputOverIn512ByteBlocks) {
  FakeProgram program;
  program.seam->add_file("/game/old.txt", "old\r\n");
  ASSERT_EQ(program.run([&] {
    program.channels.open_channel("old.txt", 2, Mode::kOutput);
    // A full buffer is not handed over until another byte needs room. These 511 bytes leave one
    // place free; the CR of the next line takes it, and its LF is the byte that forces the flush.
    program.channels.write_string_line(2, std::string(509, 'a'));  // 511 bytes with the line end
    EXPECT_EQ(file_writes(*program.seam), 0);
    program.channels.write_string_line(2, "");  // the 513th byte flushes the first 512
    EXPECT_EQ(file_writes(*program.seam), 1);
    EXPECT_EQ(program.file("old.txt"), "old\r\n");  // another program still sees the old file
  }),
            ErrorNumber::kNone);
  // The second write comes from the close at the end of the run and carries the one byte still in
  // the buffer: 509 + 2 + 2 = 513 bytes in all, less the 512 already written.
  EXPECT_EQ(file_writes(*program.seam), 2);
  EXPECT_EQ(program.file("old.txt"), std::string(509, 'a') + "\r\n\r\n");
}

// The terminal text is checked before the close, because a device channel must not hold a line
// back until its buffer fills or the channel closes. The 1Ah is dropped on the way, so a, 1Ah, b
// arrives as ab. Output to nul must not turn up on the terminal.
TEST(Channels, CharacterDevicesGetEachLineAtOnceWithout1Ah) {
  FakeProgram program;
  ASSERT_EQ(program.run([&] {
    program.channels.open_channel("con", 2, Mode::kOutput);
    program.channels.write_string_line(2,
                                       "a\x1A"
                                       "b");
    EXPECT_EQ(program.seam->terminal_output(), "ab\r\n");
    program.channels.close_channel(2);
    program.channels.open_channel("nul", 3, Mode::kOutput);
    program.channels.write_string_line(3, "gone");
  }),
            ErrorNumber::kNone);
  EXPECT_EQ(program.seam->terminal_output(), "ab\r\n");
}

TEST(Channels, ChecksOpenInTheOrderOfItsRules) {
  struct OpenCase {
    const char* path;
    int number;
    ErrorNumber error;
  };
  // Rows with two faults show which check comes first. The path a.b.c on channel 0 reports the
  // path, so its form is judged before the number; lpt1: on channel 0 reports the number, so that
  // is judged before the device is found unavailable. 256 is one past the last index of the
  // channel table.
  const OpenCase cases[] = {
      {"", 2, ErrorNumber::kBadFileNameOrNumber},
      {"", 0, ErrorNumber::kBadFileNameOrNumber},
      {"lpt1:", 0, ErrorNumber::kBadFileNameOrNumber},  // the number is checked first
      {"lpt1:", 2, ErrorNumber::kDeviceUnavailable},
      {"SCRN:", 2, ErrorNumber::kDeviceUnavailable},
      {"pipe:x", 2, ErrorNumber::kDeviceUnavailable},
      {"LPT4:", 2, ErrorNumber::kBadFileName},
      {"a.b.c", 0, ErrorNumber::kBadFileName},  // the path before the number
      {"x.txt", 0, ErrorNumber::kBadFileNameOrNumber},
      {"x.txt", 256, ErrorNumber::kBadFileNameOrNumber},
      {"d:x.txt", 2, ErrorNumber::kDeviceUnavailable},
  };
  for (const OpenCase& c : cases) {
    FakeProgram program;
    EXPECT_EQ(program.run([&] { program.channels.open_channel(c.path, c.number, Mode::kOutput); }),
              c.error)
        << c.path << " on " << c.number;
    // A refusal must come before anything on the host is changed, so not even a temporary file may
    // have been made.
    EXPECT_TRUE(program.seam->mutations().empty()) << c.path;
  }
}

TEST(Channels, ReportsRefusedOpens) {
  struct Refusal {
    const char* what;
    Mode mode;
    const char* path;
    int error;  // injected into every open of the seam; 0: none
    ErrorNumber expected;
  };
  // Rows with error 0 fail because of what the fake host holds; the others fail through the
  // injected errno. EBUSY and EINVAL appear in both modes to show that input and output report
  // them alike, and EINVAL stands for a cause with no error number of its own, which becomes a
  // path/file access error.
  const Refusal cases[] = {
      {"missing file", Mode::kInput, "missing.txt", 0, ErrorNumber::kFileNotFound},
      {"missing directory", Mode::kInput, "nodir\\x.txt", 0, ErrorNumber::kPathNotFound},
      {"missing directory", Mode::kOutput, "nodir\\x.txt", 0, ErrorNumber::kPathNotFound},
      {"directory as input", Mode::kInput, "sub", 0, ErrorNumber::kPathFileAccessError},
      {"directory as output", Mode::kOutput, "sub", 0, ErrorNumber::kPathFileAccessError},
      {"read-only file", Mode::kOutput, "locked.txt", 0, ErrorNumber::kPathFileAccessError},
      {"other drive", Mode::kInput, "d:\\x.txt", 0, ErrorNumber::kPathNotFound},
      {"no free handle", Mode::kInput, "data.txt", EMFILE, ErrorNumber::kTooManyFiles},
      {"disk error", Mode::kInput, "data.txt", EIO, ErrorNumber::kDeviceIoError},
      {"unexplained", Mode::kInput, "data.txt", EINVAL, ErrorNumber::kPathFileAccessError},
      {"no memory", Mode::kInput, "data.txt", ENOMEM, ErrorNumber::kOutOfMemory},
      {"no free handle", Mode::kOutput, "new.txt", EMFILE, ErrorNumber::kTooManyFiles},
      {"sharing violation", Mode::kInput, "data.txt", EBUSY, ErrorNumber::kPermissionDenied},
      {"sharing violation", Mode::kOutput, "data.txt", EBUSY, ErrorNumber::kPermissionDenied},
      {"no inode", Mode::kOutput, "new.txt", ENOSPC, ErrorNumber::kDiskFull},
      {"unexplained", Mode::kOutput, "new.txt", EINVAL, ErrorNumber::kPathFileAccessError},
      {"write-protected", Mode::kOutput, "data.txt", EROFS, ErrorNumber::kPermissionDenied},
      {"unknown unit", Mode::kInput, "data.txt", ENXIO, ErrorNumber::kDeviceUnavailable},
  };
  for (const Refusal& c : cases) {
    FakeProgram program;
    program.seam->add_file("/game/data.txt", "data\r\n");
    // Mode 0444 takes away the right to write, which is what makes the open for output fail.
    program.seam->add_file("/game/locked.txt", "keep\r\n", 0444);
    program.seam->add_directory("/game/sub");
    if (c.error != 0) {
      // The rule fails each open call on the host, whatever its path, and lets other calls
      // through.
      program.seam->add_failure_rule(
          [&](const SeamRecord& call) { return call.call == SeamCall::kOpen ? c.error : 0; });
    }
    EXPECT_EQ(program.run([&] { program.channels.open_channel(c.path, 2, c.mode); }), c.expected)
        << c.what << ": " << c.path;
    // Whatever the reason for the refusal, existing files keep their contents and new.txt must not
    // be left behind as an empty file.
    EXPECT_EQ(program.file("locked.txt"), "keep\r\n");
    EXPECT_EQ(program.file("data.txt"), "data\r\n");
    EXPECT_FALSE(program.seam->exists("/game/new.txt")) << c.what;
  }
}

TEST(Channels, RejectsMisuseOfChannelNumbers) {
  struct Misuse {
    const char* what;
    void (*use)(Channels&);
    ErrorNumber expected;
  };
  // Writing and closing differ in how strict they are: a write to a number that is not open, or
  // out of range, is fatal, while closing such a number does nothing. The lambdas capture nothing,
  // so that they convert to the plain function pointer in the table.
  const Misuse cases[] = {
      {"open twice",
       [](Channels& c) {
         c.open_channel("a.txt", 2, Mode::kOutput);
         // The path differs from the first one, so it is the channel number that is taken, not the
         // file.
         c.open_channel("b.txt", 2, Mode::kOutput);
       },
       ErrorNumber::kFileAlreadyOpen},
      {"write to input",
       [](Channels& c) {
         c.open_channel("data.txt", 2, Mode::kInput);
         c.write_string_line(2, "x");
       },
       ErrorNumber::kBadFileMode},
      {"write to closed", [](Channels& c) { c.write_string_line(2, "x"); },
       ErrorNumber::kBadFileNameOrNumber},
      {"write to 0", [](Channels& c) { c.write_string_line(0, "x"); },
       ErrorNumber::kBadFileNameOrNumber},
      {"write to 256", [](Channels& c) { c.write_string_line(256, "x"); },
       ErrorNumber::kBadFileNameOrNumber},
      {"close what is not open",
       [](Channels& c) {
         c.close_channel(2);
         c.close_channel(0);
         c.close_channel(300);
       },
       ErrorNumber::kNone},
      {"reopen after close",
       [](Channels& c) {
         c.open_channel("data.txt", 2, Mode::kInput);
         c.close_channel(2);
         // The same number and the same file serve again in the other mode, so a close must
         // release both.
         c.open_channel("data.txt", 2, Mode::kOutput);
       },
       ErrorNumber::kNone},
  };
  for (const Misuse& c : cases) {
    FakeProgram program;
    program.seam->add_file("/game/data.txt", "data\r\n");
    EXPECT_EQ(program.run([&] { c.use(program.channels); }), c.expected) << c.what;
  }
}

// The line is only 5 bytes with its line end, so nothing is handed over while the body runs. The
// first write that carries bytes, and with it the injected failure, comes when the end of the run
// closes the channel.
TEST(Channels, FailedFlushesEndTheRunAndKeepTheOldFile) {
  struct Failure {
    const char* what;
    int error;  // injected into every write that carries bytes
    ErrorNumber expected;
  };
  const Failure cases[] = {
      {"disk full", ENOSPC, ErrorNumber::kDiskFull},
      {"read or write error", EIO, ErrorNumber::kDeviceIoError},
      {"sharing violation", EBUSY, ErrorNumber::kPermissionDenied},
      {"write-protected", EROFS, ErrorNumber::kPermissionDenied},
  };
  for (const Failure& c : cases) {
    FakeProgram program;
    program.seam->add_file("/game/hiscore.dat", "Eve\r\n 900 \r\n");
    program.seam->add_failure_rule([&](const SeamRecord& call) {
      return call.call == SeamCall::kWrite && call.size > 0 ? c.error : 0;
    });
    EXPECT_EQ(program.run([&] {
      program.channels.open_channel("hiscore.dat", 2, Mode::kOutput);
      program.channels.write_string_line(2, "Ann");
    }),
              c.expected)
        << c.what;
    // The channel dropped itself, so the end of the run did not meet it again: one report.
    EXPECT_EQ(program.seam->standard_output().find("\r\n", 2),
              program.seam->standard_output().size() - 2)
        << c.what;
    EXPECT_EQ(program.file("hiscore.dat"), "Eve\r\n 900 \r\n") << c.what;
    // The old file must be the only name left, so the temporary file is gone as well.
    EXPECT_EQ(program.seam->names_in("/game"), std::vector<std::string>{"hiscore.dat"}) << c.what;
  }
}

TEST(Channels, AFailedCloseEndsTheRunAndKeepsTheOldFile) {
  struct Failure {
    SeamCall call;
    int error;
    ErrorNumber expected;
  };
  // Each row breaks a different host call that the close depends on, after the data itself was
  // accepted. Whichever step fails, the new contents must not stand in place of the old. EDQUOT is
  // not defined on every platform, hence its guard.
  const Failure cases[] = {
      {SeamCall::kFsync, EIO, ErrorNumber::kDeviceIoError},
      {SeamCall::kFsync, ENOSPC, ErrorNumber::kDiskFull},
      {SeamCall::kRename, EBUSY, ErrorNumber::kPermissionDenied},
#ifdef EDQUOT
      {SeamCall::kRename, EDQUOT, ErrorNumber::kDiskFull},
#endif
      {SeamCall::kLinkUnnamed, ENOSPC, ErrorNumber::kDiskFull},
      {SeamCall::kClose, EIO, ErrorNumber::kDeviceIoError},
  };
  for (const Failure& c : cases) {
    FakeProgram program;
    program.seam->add_file("/game/hiscore.dat", "Eve\r\n 900 \r\n");
    // Calls recorded with descriptor 0 are spared, so the failure meets the channel's own file.
    program.seam->add_failure_rule(
        [&](const SeamRecord& call) { return call.call == c.call && call.fd != 0 ? c.error : 0; });
    EXPECT_EQ(program.run([&] {
      program.channels.open_channel("hiscore.dat", 2, Mode::kOutput);
      program.channels.write_string_line(2, "Ann");
      program.channels.close_channel(2);
    }),
              c.expected)
        << host::seam_call_name(c.call);
    EXPECT_EQ(program.file("hiscore.dat"), "Eve\r\n 900 \r\n") << host::seam_call_name(c.call);
    EXPECT_EQ(program.seam->names_in("/game"), std::vector<std::string>{"hiscore.dat"});
  }
}

TEST(Channels, ShortWritesAreDiskFullOrDeviceErrors) {
  // The line is 602 bytes with its line end, so its first 512-byte block already exceeds the 100
  // bytes of space, and the error comes during the write, before any close.
  FakeProgram disk;
  disk.seam->set_disk_capacity(100);
  EXPECT_EQ(disk.run([&] {
    disk.channels.open_channel("big.txt", 2, Mode::kOutput);
    disk.channels.write_string_line(2, std::string(600, 'x'));
  }),
            ErrorNumber::kDiskFull);

  // The same lack of room on a device is reported as a device error, since there is no disk to be
  // full.
  FakeProgram device;
  device.seam->add_device("/game/full", host::MemoryDevice::kFull);
  EXPECT_EQ(device.run([&] {
    device.channels.open_channel("full", 2, Mode::kOutput);
    device.channels.write_string_line(2, "x");
  }),
            ErrorNumber::kDeviceIoError);
}

// A file opened through the path rules is closed, not discarded, when a fatal error ends the run:
// lines already written are kept. The run still reports the original error. Native paths behave
// the other way, as the next test shows.
TEST(Channels, FatalErrorsKeepWhatWasWritten) {
  FakeProgram program;
  EXPECT_EQ(program.run([&] {
    program.channels.open_channel("bulletin.ans", 2, Mode::kOutput);
    program.channels.write_string_line(2, "first");
    program.frame.fatal(ErrorNumber::kIllegalFunctionCall);
  }),
            ErrorNumber::kIllegalFunctionCall);
  EXPECT_EQ(program.file("bulletin.ans"), "first\r\n");
}

// A file at a native path is the host's own programs' (a web page, an archive): a run that fails
// while it is open leaves it old, or leaves no new file; one closed before the failure is new.
TEST(Channels, NativeFilesAreKeptOnlyWhenTheirWriterClosesThem) {
  FakeProgram program;
  program.seam->add_file("/game/page.html", "old page\r\n");
  program.seam->add_file("/game/closed.json", "old json\r\n");
  EXPECT_EQ(program.run([&] {
    program.channels.open_native_channel("closed.json", 2, Mode::kOutput);
    program.channels.write_string_line(2, "new json");
    program.channels.close_channel(2);
    program.channels.open_native_channel("page.html", 2, Mode::kOutput);
    program.channels.write_string_line(2, "new page");
    ASSERT_TRUE(program.channels.open_new_native_channel("copy.dat", 3));
    program.channels.write_string_line(3, "half a copy");
    // Channels 2 and 3 are both open at this point, so close_all_channels discards both: the old
    // page stays, and the half-written copy is removed. Channel 2 had been closed once before,
    // which is why closed.json already holds its new text.
    program.frame.fatal(ErrorNumber::kDeviceIoError);
  }),
            ErrorNumber::kDeviceIoError);
  EXPECT_EQ(program.file("closed.json"), "new json\r\n");
  EXPECT_EQ(program.file("page.html"), "old page\r\n");
  EXPECT_FALSE(program.seam->exists("/game/copy.dat"));
}

// The 8 bytes fit in the buffer, so the body returns without an error and the failure only arises
// in the closing step. It must still become the result of the run and reach the operator as a
// message.
TEST(Channels, AFailureAtTheEndOfTheRunIsReportedToo) {
  FakeProgram program;
  program.seam->set_disk_capacity(3);
  EXPECT_EQ(program.run([&] {
    program.channels.open_channel("out.txt", 2, Mode::kOutput);
    program.channels.write_string_line(2, "abcdef");
  }),
            ErrorNumber::kDiskFull);
  EXPECT_NE(program.seam->standard_output().find("Disk full"), std::string::npos);
}

TEST(Channels, InputDeliversTheFileAndStopsAt1Ah) {
  FakeProgram program;
  std::string bytes;
  // 1300 bytes span three input blocks (512, 512 and 276), so reading crosses two refills before
  // it meets the 1Ah.
  for (int i = 0; i < 1300; ++i) bytes += static_cast<char>('a' + i % 26);
  program.seam->add_file("/game/data.txt", bytes +
                                               "\x1A"
                                               "after");
  std::string seen;
  ASSERT_EQ(program.run([&] {
    program.channels.open_channel("DATA.TXT", 2, Mode::kInput);
    InputChannel input = program.channels.input(2);
    for (int byte = input.take(); byte != kEndOfData; byte = input.take()) {
      seen += static_cast<char>(byte);
      // Putting back each byte also covers the first byte after a refill, the place where a buffer
      // could lose it. DATA.TXT above finds data.txt, so the case of the name does not matter.
      input.put_back();
      EXPECT_EQ(input.take(), byte);
    }
    // The end is lasting: a further take() must not go on to the bytes behind the 1Ah.
    EXPECT_EQ(input.take(), kEndOfData);
  }),
            ErrorNumber::kNone);
  EXPECT_EQ(seen, bytes);
}

// A dry run's channels: each output judged at its open and listed as its close keeps it, its
// lines going nowhere; a file that an output would create reads as empty; nothing changes.
TEST(Channels, ADryRunJudgesEachOutputAtItsOpenAndWritesNothing) {
  FakeProgram program;
  program.seam->add_file("/game/old.txt", "old\r\n");
  program.seam->add_directory("/game/arch");
  program.seam->add_file("/game/arch/taken.dat", "another's\r\n");
  program.seam->clear_records();
  DryRun dry_run;
  // Declared after dry_run, to which it keeps a pointer, so that it is destroyed first.
  Channels channels(program.files, program.frame, &dry_run);
  ASSERT_EQ(program.run([&] {
    EXPECT_EQ(channels.dry_run(), &dry_run);
    channels.open_channel("old.txt", 2, Mode::kOutput);
    // More than one block's worth of text, so that a flush in mid-file is covered as well as the
    // one at the close.
    channels.write_string_line(2, std::string(2000, 'a'));
    channels.close_channel(2);
    channels.open_channel("new.txt", 2, Mode::kOutput);
    // Told while new.txt is open, so the report puts it beneath that file, indented further. The
    // line told at the end, with no channel open, stands by itself.
    dry_run.tell("a note on new.txt");
    channels.close_channel(2);
    channels.open_channel("nul", 2, Mode::kOutput);
    channels.close_channel(2);
    // The taken name opens nothing, so channel 2 is still free for the next call.
    EXPECT_FALSE(channels.open_new_native_channel("arch/taken.dat", 2));
    ASSERT_TRUE(channels.open_new_native_channel("arch/copy.dat", 2));
    // A discarded output would leave no file, so copy.dat must not appear in the report.
    channels.discard_channel(2);
    // A file that an output would create, read back as the run would read it.
    channels.open_native_channel("arch/h.csv", 2, Mode::kOutput);
    // The file is not on the host and is still open for output on channel 2. Without the record of
    // files that would be created, this open would end the run with file not found.
    channels.open_native_channel("arch/h.csv", 3, Mode::kInput);
    EXPECT_EQ(channels.identify(3).size, 0u);
    EXPECT_EQ(channels.copy_channel(3, 2), kEndOfData);
    channels.close_channel(3);
    channels.write_string_line(2, "closed,leader,score,players");
    channels.close_channel(2);
    // Neither carried out nor listed: taken.dat is still in the directory afterwards, and the
    // report does not mention it.
    channels.remove_native_file("arch/taken.dat");
    dry_run.tell("a line of the run's own");
  }),
            ErrorNumber::kNone);
  EXPECT_EQ(dry_run.report("test"),
            "test --dry-run: no file was written. A run would:\n"
            "  replace old.txt (C:\\game\\OLD.TXT)\n"
            "  create new.txt (C:\\game\\NEW.TXT)\n"
            "    a note on new.txt\n"
            "  write to nul (C:\\game\\NUL)\n"
            "  create arch/h.csv\n"
            "  a line of the run's own\n"
            "A run can still fail where only writing fails: a full disk or quota, a disk error.\n");
  EXPECT_TRUE(program.seam->mutations().empty());
  EXPECT_EQ(program.file("old.txt"), "old\r\n");
  EXPECT_EQ(program.seam->names_in("/game/arch"), std::vector<std::string>{"taken.dat"});
  EXPECT_EQ(program.seam->terminal_output(), "");
}

// What an open for output meets, the dry run's open meets at the same step, told the same way.
TEST(Channels, ADryRunsOpenFailsAsTheOpenWould) {
  // The first three paths fail because of what the host holds, the last two because of the path
  // itself.
  for (const char* path : {"none\\x.txt", "sub", "locked.txt", "a.b.c", "lpt1:"}) {
    SCOPED_TRACE(path);
    std::string told[2];
    ErrorNumber errors[2];
    // The flag doubles as the index: 0 holds the real open, 1 the dry run. Both passes start from
    // a fresh program with the same files, so the DryRun pointer is the only difference.
    for (const bool dry : {false, true}) {
      FakeProgram program;
      program.seam->add_directory("/game/sub");
      program.seam->add_file("/game/locked.txt", "kept", 0444);
      DryRun dry_run;
      Channels channels(program.files, program.frame, dry ? &dry_run : nullptr);
      errors[dry] = program.run([&] { channels.open_channel(path, 2, Mode::kOutput); });
      told[dry] = program.seam->standard_error();
      if (dry) {
        EXPECT_TRUE(program.seam->mutations().empty());
      }
    }
    // Without this check, two opens that both succeeded would compare equal and the test would
    // prove nothing.
    EXPECT_NE(errors[0], ErrorNumber::kNone);
    EXPECT_EQ(errors[1], errors[0]);
    EXPECT_EQ(told[1], told[0]);
  }
}

}  // namespace
}  // namespace textio
