// The command line of the three programs: options that are answered, refused or ended by "--",
// run in-process over the in-memory system; a failed answer on a real full device.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/program.h"
#include "app/programs.h"
#include "host/testing/seam_fake.h"
#include "support/binary_run.h"
#include "support/fake_program.h"

namespace {

const std::string kConfiguration = "x\r\nx\r\nx\r\nx\r\nx\r\nbulletin.ans\r\nbulletin.txt\r\n";
const std::string kRoster = " 1 \r\nBob\r\nnote\r\n 40 \r\n";
const std::string kHighScores = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

struct GameDirectory {
  GameDirectory() {
    seam->add_file("/game/player.dat", kRoster);
    seam->add_file("/game/hiscore.dat", kHighScores);
    seam->add_file("/game/-cfg.txt", kConfiguration);
  }
  int run(const app::ProgramInfo& program, std::vector<std::string> arguments) {
    return app::run_program(*seam, std::move(arguments), program);
  }
  std::string file(const std::string& name) const {
    return seam->contents("/game/" + name).value_or("<missing>");
  }
  std::unique_ptr<host::FakeSeam> seam = testing_support::FakeProgram::make_game_directory();
};

const app::ProgramInfo* const kPrograms[] = {&app::gtbull(), &app::maint(), &app::gtinit()};

struct RefusedCase {
  std::vector<std::string> arguments;
  const char* option;  // the one the refusal names
};

TEST(CommandLine, AnUnknownOptionIsRefusedAndNothingIsTouched) {
  const RefusedCase cases[] = {
      {{"-h"}, "-h"},
      {{"--bogus"}, "--bogus"},
      {{"--usage"}, "--usage"},
      {{"-"}, "-"},
      {{"--help=x"}, "--help=x"},          // only the exact spellings are answered
      {{"-cfg.txt", "-h"}, "-cfg.txt"},    // a path that looks like an option needs "--"
      {{"gtbull.cfg", "-h"}, "-h"},        // an option after an operand
      {{"--bogus", "--help"}, "--bogus"},  // the first option decides
  };
  for (const app::ProgramInfo* program : kPrograms) {
    const std::string name(program->name);
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(name + " " + c.arguments[0]);
      GameDirectory game;
      EXPECT_EQ(game.run(*program, c.arguments), 2);
      EXPECT_EQ(game.seam->standard_error(), name + ": unrecognized option '" + c.option +
                                                 "'\nTry '" + name +
                                                 " --help' for more information.\n");
      EXPECT_EQ(game.seam->standard_output(), "");
      EXPECT_TRUE(game.seam->mutations().empty());
    }
  }
}

TEST(CommandLine, HelpBeforeAnyOtherOptionIsAnsweredAndTouchesNothing) {
  for (const app::ProgramInfo* program : kPrograms) {
    GameDirectory game;
    EXPECT_EQ(game.run(*program, {"--help", "--bogus"}), 0);
    EXPECT_EQ(game.seam->standard_output(), program->help);
    EXPECT_EQ(game.seam->standard_error(), "");
    EXPECT_TRUE(game.seam->mutations().empty());
  }
}

TEST(CommandLine, AfterTheEndOfOptionsAnArgumentIsAnOperand) {
  {
    GameDirectory game;  // gtbull takes it as its configuration path
    EXPECT_EQ(game.run(app::gtbull(), {"--", "-cfg.txt"}), 0);
    EXPECT_NE(game.file("bulletin.ans"), "<missing>");
    EXPECT_NE(game.file("bulletin.txt"), "<missing>");
  }
  {
    GameDirectory game;  // maint and gtinit ignore it and run
    EXPECT_EQ(game.run(app::maint(), {"--", "-x"}), 0);
    EXPECT_EQ(game.file("hiscore.dat"), "Eve\r\n 900 \r\nBob\r\n 40 \r\n");
    EXPECT_EQ(game.file("player.dat"), " 0 \r\n");
  }
  {
    GameDirectory game;
    EXPECT_EQ(game.run(app::gtinit(), {"--", "--help"}), 0);
    EXPECT_EQ(game.file("hiscore.dat"), " \r\n 0 \r\n \r\n 0 \r\n");
  }
  {
    GameDirectory game;  // "--" alone leaves gtbull no configuration path
    EXPECT_EQ(game.run(app::gtbull(), {"--"}), 52);
    EXPECT_TRUE(game.seam->mutations().empty());
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsToldOnStandardError) {
  for (const char* option : {"--help", "--version"}) {
    GameDirectory game;
    game.seam->add_failure_rule([](const host::SeamRecord& call) {
      return call.call == host::SeamCall::kWrite && call.fd == 1 ? ENOSPC : 0;
    });
    EXPECT_EQ(game.run(app::maint(), {option}), 1) << option;
    EXPECT_EQ(game.seam->standard_error(), "maint: write error: No space left on device\n");
  }
}

// A full device to write on is a POSIX device.
#ifndef _WIN32
TEST(CommandLine, HelpOnAFullDeviceFailsInARealProcess) {
  // Standard error comes back through the pipe; standard output is the full device.
  std::string command = "exec";
  for (const std::string& word : testing_support::command_line(GT_BIN_DIR "/gtbull", {"--help"})) {
    command += " '" + word + "'";
  }
  command += " 2>&1 >/dev/full";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string error_text;
  char buffer[256];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
    error_text.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(error_text, "gtbull: write error: No space left on device\n");
}
#endif

}  // namespace
