/*
 * Drives whole runs of Frame over a fake host seam and checks what comes out: the text on standard
 * output, the exit status, the order of the end steps and the calls that reached the seam. Each
 * test builds a new Rig, registers its end steps before run(), and raises errors from inside the
 * main routine or a step. Both standard handles start on the console, so a test of a failing run
 * that wants the report alone redirects standard output first; otherwise the return prompt follows
 * it.
 */
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fake/fake_seam.h"
#include "host/process.h"

namespace frame {
namespace {

using host::FakeSeam;

constexpr std::string_view kGtbullModuleName = "GTBULL  ";
constexpr std::string_view kMaintModuleName = "MAINT   ";
constexpr std::string_view kGtinitModuleName = "GTINIT  ";
// Everything written after the last report, including the line end that follows the key press.
constexpr std::string_view kPrompt = "\r\nHit any key to return to system\r\n";

// A fresh system, process and frame, with standard input and output on the console.
struct Rig {
  // No command name is passed to the frame, so its lines on standard error would begin without a
  // prefix.
  explicit Rig(std::vector<std::string> arguments = {},
               std::string_view module_name = kGtbullModuleName)
      : process(seam, std::move(arguments)), frame(process, module_name) {
    seam.set_terminal(0, true);
    seam.set_terminal(1, true);
  }

  // One redirected end is enough to suppress the return prompt; standard input stays on the
  // console.
  void redirect_standard_output() { seam.set_terminal(1, false); }

  // Declaration order matters: members are built from top to bottom, and the process takes the
  // seam and the frame takes the process.
  FakeSeam seam;
  host::Process process;
  Frame frame;
};

// Builds the expected report from its parts. Module names keep their padding, so "GTBULL  " is
// followed by three blanks before "at".
std::string report(std::string_view message, std::string_view module_name,
                   std::string_view location) {
  return "\r\n" + std::string(message) + " in module " + std::string(module_name) + " at address " +
         std::string(location) + "\r\n";
}

struct ReportCase {
  ErrorNumber number;
  std::string_view module_name;
  bool locate;  // false: the main routine never calls at()
  Location location;
  std::string_view expected;
};

TEST(FatalReport, WritesMessageModuleAndLocationAndReturnsTheNumber) {
  // The first case leaves the location at its default, 0000:0000. The others check that leading
  // zeros are kept, that letters are upper-case, and that a number without a message, 200, is
  // still returned as the status.
  const ReportCase cases[] = {
      {ErrorNumber::kFileNotFound,
       kGtbullModuleName,
       false,
       {},
       "\r\nFile not found in module GTBULL   at address 0000:0000\r\n"},
      {ErrorNumber::kFileNotFound,
       kMaintModuleName,
       true,
       {0x0003, 0x0012},
       "\r\nFile not found in module MAINT    at address 0003:0012\r\n"},
      {ErrorNumber::kPathFileAccessError,
       kGtinitModuleName,
       true,
       {0xABCD, 0xEF09},
       "\r\nPath/File access error in module GTINIT   at address ABCD:EF09\r\n"},
      {ErrorNumber::kOverflow,
       kGtbullModuleName,
       true,
       {0xFFFF, 0x0000},
       "\r\nOverflow in module GTBULL   at address FFFF:0000\r\n"},
      {static_cast<ErrorNumber>(200),
       kGtbullModuleName,
       true,
       {0x0001, 0x00A0},
       "\r\nUnprintable error in module GTBULL   at address 0001:00A0\r\n"},
  };
  for (const ReportCase& c : cases) {
    Rig rig({}, c.module_name);
    rig.redirect_standard_output();
    const int status = rig.frame.run([&] {
      if (c.locate) rig.frame.at(c.location);
      rig.frame.fatal(c.number);
    });
    EXPECT_EQ(rig.seam.standard_output(), c.expected);
    EXPECT_EQ(status, static_cast<int>(c.number)) << c.expected;
  }
}

// Each at() replaces the mark before it: of 0002:0010 and 0002:0020 only the later one appears.
TEST(FatalReport, ShowsTheLocationOfTheStepUnderWay) {
  Rig rig;
  rig.redirect_standard_output();
  rig.frame.run([&] {
    rig.frame.at({0x0002, 0x0010});
    rig.frame.at({0x0002, 0x0020});
    rig.frame.fatal(ErrorNumber::kTypeMismatch);
  });
  EXPECT_EQ(rig.seam.standard_output(), report("Type mismatch", kGtbullModuleName, "0002:0020"));
}

// The exception is thrown directly, without fatal(), and must still get the report at the marked
// location, run the end steps and give a status.
TEST(FatalReport, OutOfMemoryEscapingTheMainRoutineIsError7) {
  Rig rig;
  rig.redirect_standard_output();
  bool closed = false;
  rig.frame.register_end_step([&] { closed = true; });
  const int status = rig.frame.run([&] {
    rig.frame.at({0x0004, 0x0001});
    throw std::bad_alloc();
  });
  EXPECT_EQ(rig.seam.standard_output(), report("Out of memory", kGtbullModuleName, "0004:0001"));
  EXPECT_EQ(status, 7);
  EXPECT_TRUE(closed);
}

TEST(FatalReport, FailedWritesToStandardOutputDoNotStopTheEnd) {
  Rig rig;
  rig.redirect_standard_output();
  // The rule gives EPIPE for writes to handle 1 alone and 0, meaning no failure, for every other
  // call.
  rig.seam.add_failure_rule([](const host::SeamRecord& call) {
    return call.call == host::SeamCall::kWriteStandard && call.fd == 1 ? EPIPE : 0;
  });
  bool closed = false;
  rig.frame.register_end_step([&] { closed = true; });
  const int status = rig.frame.run([&] { rig.frame.fatal(ErrorNumber::kDiskFull); });
  EXPECT_TRUE(closed);
  // The status remains that of the original error, 61; the lost report raises no error of its own.
  EXPECT_EQ(status, 61);
  EXPECT_EQ(rig.seam.standard_output(), "");
}

// An attempt gives back the one error it expects, unreported; any other ends the run as ever.
TEST(Attempt, ReturnsTheExpectedErrorAndLetsAnyOtherEndTheRun) {
  Rig rig;
  rig.redirect_standard_output();
  std::vector<bool> outcomes;
  const int status = rig.frame.run([&] {
    rig.frame.at({0x0051, 0x0002});
    outcomes.push_back(rig.frame.attempt(ErrorNumber::kInputPastEndOfFile, [] {}));
    outcomes.push_back(rig.frame.attempt(ErrorNumber::kInputPastEndOfFile, [&] {
      rig.frame.fatal(ErrorNumber::kInputPastEndOfFile);
    }));
    // Error 53 arrives where 62 is expected, so attempt() throws it on and the main routine ends
    // here. A third entry in `outcomes` would show that the run went on.
    rig.frame.attempt(ErrorNumber::kInputPastEndOfFile,
                      [&] { rig.frame.fatal(ErrorNumber::kFileNotFound); });
    outcomes.push_back(true);  // not reached
  });
  EXPECT_EQ(status, static_cast<int>(ErrorNumber::kFileNotFound));
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
  EXPECT_EQ(rig.seam.standard_output(), report("File not found", kGtbullModuleName, "0051:0002"));
}

TEST(NormalEnd, RunsEndStepsInOrderSilentlyWithStatus0) {
  Rig rig;  // both handles on the console: still no prompt without an error
  std::vector<int> order;
  for (int step = 1; step <= 3; ++step) {
    // `step` is captured by value because the loop variable is gone by the time the steps run; the
    // order vector is captured by reference and outlives the run.
    rig.frame.register_end_step([&, step] {
      EXPECT_EQ(rig.frame.error_state(), ErrorNumber::kNone);
      order.push_back(step);
    });
  }
  const int status = rig.frame.run([&] { order.push_back(0); });
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rig.seam.standard_output(), "");
  EXPECT_EQ(rig.seam.keys_read(), 0);
  EXPECT_TRUE(rig.seam.sleeps().empty());
}

TEST(FatalEnd, RunsEndStepsInOrderAfterTheReportWithTheErrorState) {
  Rig rig;
  rig.redirect_standard_output();
  const std::string expected = report("Disk full", kGtbullModuleName, "0000:0000");
  std::vector<int> order;
  for (int step = 1; step <= 3; ++step) {
    rig.frame.register_end_step([&, step] {
      // Checked inside the step, since after the run nothing would tell whether the report was
      // written before or after it.
      EXPECT_EQ(rig.seam.standard_output(), expected) << "the report comes first";
      EXPECT_EQ(rig.frame.error_state(), ErrorNumber::kDiskFull);
      order.push_back(step);
    });
  }
  rig.frame.run([&] {
    rig.frame.fatal(ErrorNumber::kDiskFull);
    order.push_back(0);  // never reached
  });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// An end step that fails the first time, as a channel does whose buffered output cannot be
// written at the close; like that channel it has dropped its cause when it fails.
struct FailingOnce {
  Frame& frame;
  std::vector<std::string>& log;
  bool failed = false;
  void operator()() {
    log.push_back("close");
    if (!failed) {
      failed = true;
      frame.fatal(ErrorNumber::kDiskFull);
    }
  }
};

TEST(FatalEnd, AFailingEndStepIsReportedAndTheEndSequenceStartsAgain) {
  Rig rig;
  rig.redirect_standard_output();
  std::vector<std::string> log;
  rig.frame.register_end_step([&] { log.push_back("first"); });
  rig.frame.register_end_step(FailingOnce{rig.frame, log});
  rig.frame.register_end_step([&] { log.push_back("last"); });

  const int status = rig.frame.run([&] {
    rig.frame.at({0x0003, 0x0004});
    rig.frame.fatal(ErrorNumber::kFileNotFound);
  });

  EXPECT_EQ(rig.seam.standard_output(), report("File not found", kGtbullModuleName, "0003:0004") +
                                            report("Disk full", kGtbullModuleName, "0001:0002"));
  // The first pass stops at the failing close, so "last" is missing from it; the second pass
  // starts again from "first" and gets through.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "close", "first", "close", "last"}));
  EXPECT_EQ(status, 61) << "the last fatal error gives the exit status";
}

TEST(NormalEnd, AFailingEndStepIsReportedAtTheNormalEndsLocation) {
  Rig rig;
  std::vector<std::string> log;
  rig.frame.register_end_step(FailingOnce{rig.frame, log});
  rig.frame.register_end_step([&] { log.push_back("last"); });

  // The main routine's mark 0005:0006 must not show in the report: the end sequence has replaced
  // it by the time the step fails.
  const int status = rig.frame.run([&] { rig.frame.at({0x0005, 0x0006}); });

  EXPECT_EQ(rig.seam.standard_output(),
            report("Disk full", kGtbullModuleName, "0001:0001") + std::string(kPrompt));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "close", "last"}));
  EXPECT_EQ(status, 61);
  EXPECT_EQ(rig.seam.keys_read(), 1) << "the prompt is shown once, at the very end";
}

TEST(FatalEnd, AFailureOnEveryPassIsReportedEachTime) {
  Rig rig;
  rig.redirect_standard_output();
  // Counts down over the passes: the first leaves 1 and raises Disk full, the second leaves 0 and
  // raises Device I/O error, and the third completes.
  int closes_left = 2;
  rig.frame.register_end_step([&] {
    if (closes_left > 0) {
      --closes_left;
      rig.frame.fatal(closes_left == 1 ? ErrorNumber::kDiskFull : ErrorNumber::kDeviceIoError);
    }
  });
  const int status = rig.frame.run([&] { rig.frame.fatal(ErrorNumber::kOverflow); });
  EXPECT_EQ(rig.seam.standard_output(),
            report("Overflow", kGtbullModuleName, "0000:0000") +
                report("Disk full", kGtbullModuleName, "0001:0002") +
                report("Device I/O error", kGtbullModuleName, "0001:0002"));
  // The status is that of the last error raised, 57, although 61 came before it and is the higher
  // number.
  EXPECT_EQ(status, 57);
}

struct ConsoleCase {
  bool input_is_console;
  bool output_is_console;
  bool prompt;
};

TEST(ReturnPrompt, OnlyWhenStandardInputAndOutputAreBothTheConsole) {
  const ConsoleCase cases[] = {
      {true, true, true},
      {true, false, false},
      {false, true, false},
      {false, false, false},
  };
  for (const ConsoleCase& c : cases) {
    Rig rig;
    rig.seam.set_terminal(0, c.input_is_console);
    rig.seam.set_terminal(1, c.output_is_console);
    // Two keys are queued so that the count of one key read below shows that the prompt takes a
    // single key.
    rig.seam.queue_keys("xy");
    rig.frame.run([&] { rig.frame.fatal(ErrorNumber::kFileNotFound); });

    const std::string shown = report("File not found", kGtbullModuleName, "0000:0000");
    SCOPED_TRACE(testing::Message()
                 << "input " << c.input_is_console << ", output " << c.output_is_console);
    if (c.prompt) {
      EXPECT_EQ(rig.seam.standard_output(), shown + std::string(kPrompt));
      EXPECT_EQ(rig.seam.terminal_input_flushes(), 1);
      EXPECT_EQ(rig.seam.keys_read(), 1);
      // The pause is held to a range, not to an exact length, so its duration may be tuned between
      // 100 and 1000 milliseconds.
      ASSERT_EQ(rig.seam.sleeps().size(), 1u);
      EXPECT_GE(rig.seam.sleeps()[0], 100);
      EXPECT_LE(rig.seam.sleeps()[0], 1000);
    } else {
      EXPECT_EQ(rig.seam.standard_output(), shown);
      EXPECT_EQ(rig.seam.terminal_input_flushes(), 0);
      EXPECT_EQ(rig.seam.keys_read(), 0);
      EXPECT_TRUE(rig.seam.sleeps().empty());
    }
  }
}

TEST(ReturnPrompt, DiscardsTypeAheadBeforeReadingTheKey) {
  Rig rig;
  rig.frame.run([&] { rig.frame.fatal(ErrorNumber::kFileNotFound); });
  std::vector<host::SeamCall> terminal_calls;
  // Picks out the flush and the key read from everything the seam recorded, so that their order
  // can be compared without regard to other calls. Both must act on handle 0, standard input.
  for (const host::SeamRecord& record : rig.seam.records()) {
    if (record.call == host::SeamCall::kFlushTerminalInput ||
        record.call == host::SeamCall::kReadKey) {
      EXPECT_EQ(record.fd, 0);
      terminal_calls.push_back(record.call);
    }
  }
  EXPECT_EQ(terminal_calls,
            (std::vector{host::SeamCall::kFlushTerminalInput, host::SeamCall::kReadKey}));
}

// The interrupt key is ignored for the whole run; a closed pipe on a standard stream is kept from
// ending it from before the first write to one (a run that writes none never asks).
TEST(BreakChecking, InterruptIgnoredDuringTheRunAndRestoredAfter) {
  for (const bool fails : {false, true}) {
    Rig rig;
    rig.redirect_standard_output();
    int writes = 0;
    // This rule returns 0 throughout and so never makes a call fail; it serves as a hook that
    // looks at the state of the seam at the moment of each standard write.
    rig.seam.add_failure_rule([&](const host::SeamRecord& call) {
      if (call.call != host::SeamCall::kWriteStandard) return 0;
      ++writes;
      EXPECT_TRUE(rig.seam.broken_pipe_ignored());
      return 0;
    });
    // The interrupt key must still be ignored in the end steps, so it can be restored only after
    // they are done.
    rig.frame.register_end_step([&] { EXPECT_TRUE(rig.seam.interrupt_ignored()); });
    rig.frame.run([&] {
      EXPECT_TRUE(rig.seam.interrupt_ignored());
      if (fails) rig.frame.fatal(ErrorNumber::kFileNotFound);
    });
    EXPECT_FALSE(rig.seam.interrupt_ignored())
        << "after a " << (fails ? "fatal" : "normal") << " end";
    // A normal end writes nothing to a standard stream, so the hook must count writes in the
    // failing run only.
    EXPECT_EQ(writes > 0, fails);
    // Unlike the interrupt key, the broken pipe setting is not put back: after the failing run it
    // is still ignored, and after the silent run it was never touched.
    EXPECT_EQ(rig.seam.broken_pipe_ignored(), fails);
  }
}

}  // namespace
}  // namespace frame
