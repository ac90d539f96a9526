// The command line of the three programs: options and operands that are answered, refused or
// ended by "--", run in-process over the in-memory system and as real processes; the help texts'
// form; a failed answer on a real full device.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/program_descriptions.h"
#include "app/run_program.h"
#include "fake/fake_seam.h"
#include "support/binary_run.h"
#include "support/configuration.h"
#include "support/fake_program.h"
#include "support/scratch_dir.h"

namespace {

using testing_support::kConfiguration;
const std::string kRoster = " 1 \r\nBob\r\nnote\r\n 40 \r\n";
const std::string kHighScores = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

struct GameDirectory {
  GameDirectory() {
    seam->add_file("/game/player.dat", kRoster);
    seam->add_file("/game/hiscore.dat", kHighScores);
    seam->add_file("/game/-cfg.txt", kConfiguration);
  }
  int run(const app::ProgramInfo& program, std::vector<std::string> arguments) {
    return app::run_program(*seam, *seam, std::move(arguments), program);
  }
  std::string file(const std::string& name) const {
    return seam->contents("/game/" + name).value_or("<missing>");
  }
  std::unique_ptr<host::FakeSeam> seam = testing_support::FakeProgram::make_game_directory();
};

const app::ProgramInfo* const kPrograms[] = {&app::gtbull(), &app::maint(), &app::gtinit()};

std::string refusal(const app::ProgramInfo& program, const std::string& reason) {
  const std::string name(program.name);
  return name + ": " + reason + "\nTry '" + name + " --help' for more information.\n";
}

struct RefusedCase {
  std::vector<std::string> arguments;
  const char* reason;  // the refusal's first line, after the program's name
};

TEST(CommandLine, AnUnknownOptionIsRefusedAndNothingIsTouched) {
  const RefusedCase cases[] = {
      {{"-h"}, "unrecognized option '-h'"},
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--usage"}, "unrecognized option '--usage'"},
      {{"--he"}, "unrecognized option '--he'"},  // no abbreviations
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"--version="}, "option '--version' doesn't allow an argument"},
      {{"--dry-run=yes"}, "option '--dry-run' doesn't allow an argument"},
      {{"--dry"}, "unrecognized option '--dry'"},
      {{"--dry-run", "--bogus"}, "unrecognized option '--bogus'"},  // a dry run decides nothing
      {{"-cfg.txt", "-h"}, "unrecognized option '-cfg.txt'"},       // such a path needs "--"
      {{"gtbull.cfg", "-h"}, "unrecognized option '-h'"},           // an option after an operand
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},     // the first option decides
  };
  for (const app::ProgramInfo* program : kPrograms) {
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(std::string(program->name) + " " + c.arguments[0]);
      GameDirectory game;
      EXPECT_EQ(game.run(*program, c.arguments), 2);
      EXPECT_EQ(game.seam->standard_error(), refusal(*program, c.reason));
      EXPECT_EQ(game.seam->standard_output(), "");
      EXPECT_TRUE(game.seam->mutations().empty());
    }
  }
}

// A word typed after maint or gtinit must not close a period or reset a game.
TEST(CommandLine, MaintAndGtinitRefuseEveryOperand) {
  const RefusedCase cases[] = {
      {{"foo"}, "extra operand 'foo'"},
      {{"help"}, "extra operand 'help'"},
      {{"/h"}, "extra operand '/h'"},  // only "/?" of the DOS family's switches is an option
      {{"foo", "bar"}, "extra operand 'foo'"},
      {{"-"}, "extra operand '-'"},
      {{"--", "-x"}, "extra operand '-x'"},
      {{"--", "--help"}, "extra operand '--help'"},
      {{"--", "--dry-run"}, "extra operand '--dry-run'"},
      {{"--dry-run", "foo"}, "extra operand 'foo'"},
      {{"foo", "--bogus"}, "unrecognized option '--bogus'"},  // options are read first
  };
  for (const app::ProgramInfo* program : {&app::maint(), &app::gtinit()}) {
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(std::string(program->name) + " " + c.arguments[0]);
      GameDirectory game;
      EXPECT_EQ(game.run(*program, c.arguments), 2);
      EXPECT_EQ(game.seam->standard_error(), refusal(*program, c.reason));
      EXPECT_EQ(game.seam->standard_output(), "");
      EXPECT_TRUE(game.seam->mutations().empty());
    }
  }
}

TEST(CommandLine, HelpIsAnsweredWhereverItStandsAmongTheOptions) {
  const std::vector<std::string> asked[] = {
      {"--help"},
      {"/?"},
      {"x", "--help"},
      {"x", "/?"},
      {"--help", "--bogus"},
      {"/?", "x", "y"},
      {"--dry-run", "--help"},
  };
  for (const app::ProgramInfo* program : kPrograms) {
    for (const std::vector<std::string>& arguments : asked) {
      SCOPED_TRACE(std::string(program->name) + " " + arguments[0]);
      GameDirectory game;
      EXPECT_EQ(game.run(*program, arguments), 0);
      EXPECT_EQ(game.seam->standard_output(), program->help());
      EXPECT_EQ(game.seam->standard_error(), "");
      EXPECT_TRUE(game.seam->mutations().empty());
    }
  }
}

// GNU's form: lines within 80 columns, the exit statuses, and where the whole manual is.
TEST(CommandLine, HelpFitsEightyColumnsAndNamesTheStatusesAndTheManual) {
  for (const app::ProgramInfo* program : kPrograms) {
    const std::string name(program->name);
    SCOPED_TRACE(name);
    const std::string help(program->help());
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    }
    EXPECT_EQ(start, help.size()) << "the last line has no line end";
    EXPECT_EQ(help.rfind("Usage: " + name, 0), 0u);
    for (const char* status : {"\n  0  ", "\n  1  ", "\n  2  ", " 61 Disk full"}) {
      EXPECT_NE(help.find(status), std::string::npos) << status;
    }
#ifdef _WIN32
    const std::string manual = "doc\\" + name + ".txt";
#else
    const std::string manual = name + "(1)";
#endif
    EXPECT_NE(help.find("Full documentation: "), std::string::npos);
    EXPECT_NE(help.find(manual), std::string::npos) << manual;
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
    GameDirectory game;  // "--" alone leaves gtbull no configuration path
    EXPECT_EQ(game.run(app::gtbull(), {"--"}), 52);
    EXPECT_TRUE(game.seam->mutations().empty());
  }
  {
    GameDirectory game;  // maint's and gtinit's "--" alone is no operand
    EXPECT_EQ(game.run(app::maint(), {"--"}), 0);
    EXPECT_EQ(game.file("hiscore.dat"), "Eve\r\n 900 \r\nBob\r\n 40 \r\n");
    EXPECT_EQ(game.file("player.dat"), " 0 \r\n");
  }
}

// The same in real processes on the real file system: the files keep their bytes and their
// modification times, and no file is added.
TEST(CommandLine, RefusedAndAnsweredRunsLeaveTheFilesAsTheyWere) {
  struct Case {
    const app::ProgramInfo& program;
    std::vector<std::string> arguments;
    int status;
  };
  const Case cases[] = {
      {app::maint(), {"foo"}, 2},   {app::maint(), {"maint"}, 2},
      {app::gtinit(), {"help"}, 2}, {app::gtinit(), {"x", "--help"}, 0},
      {app::maint(), {"/?"}, 0},    {app::gtinit(), {"/?"}, 0},
      {app::gtbull(), {"/?"}, 0},   {app::gtbull(), {"cfg.txt", "-h"}, 2},
  };
  const std::map<std::string, std::string> files = {
      {"player.dat", kRoster}, {"hiscore.dat", kHighScores}, {"cfg.txt", kConfiguration}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program.name) + " " + c.arguments.back());
    testing_support::ScratchDir scratch;
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& [name, bytes] : files) {
      scratch.write(name, bytes);
      // A time well in the past, so that any write of the file would show.
      const auto past =
          std::filesystem::last_write_time(scratch.file(name)) - std::chrono::hours(50);
      std::filesystem::last_write_time(scratch.file(name), past);
      times[name] = past;
    }
    const testing_support::BinaryRun run = testing_support::run_binary(
        std::string(GT_BIN_DIR) + "/" + std::string(c.program.name), c.arguments, scratch.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, c.status == 0 ? testing_support::host_lines(c.program.help()) : "");
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      const std::string name = entry.path().filename().string();
      ++entries;
      ASSERT_EQ(files.count(name), 1u) << name;
      EXPECT_EQ(scratch.read(name), files.at(name)) << name;
      EXPECT_EQ(std::filesystem::last_write_time(entry.path()), times[name]) << name;
    }
    EXPECT_EQ(entries, files.size());
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenIsToldOnStandardError) {
  for (const char* option : {"--help", "--version", "--dry-run"}) {
    GameDirectory game;
    game.seam->add_failure_rule([](const host::SeamRecord& call) {
      return call.call == host::SeamCall::kWriteStandard && call.fd == 1 ? ENOSPC : 0;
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
