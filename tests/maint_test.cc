// maint as a whole program, run over the in-memory system.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "support/game_directory.h"
#include "support/high_score_fields.h"

namespace {

using testing_support::GameDirectory;
using testing_support::ProgramRun;

// A count of zero with a blank on each side, the form in which maint writes it. The same bytes
// also serve as input, in the close-out case of an empty roster, so maint must be able to read
// what it wrote itself.
constexpr char kEmptyRoster[] = " 0 \r\n";
// Two entries, each a name line and a score line. A close-out keeps the first and replaces the
// second, so Old in the result would mean that no leader was recorded.
constexpr char kEveAndOld[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

// A roster of `names` with the note "x", one field a line.
std::string roster(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The count stands first and without blanks around it: one entry of Bob with 40 gives
  // "1\r\nBob\r\nx\r\n40\r\n". Names go in as they are, so a caller whose name holds a comma must
  // bring the quotation marks along.
  std::string bytes = std::to_string(entries.size()) + "\r\n";
  for (const auto& [name, score] : entries) bytes += name + "\r\nx\r\n" + score + "\r\n";
  return bytes;
}

// The run changes the files held by `game`, so a second call on the same object goes on from what
// the first one left.
ProgramRun run_maint(GameDirectory& game, const std::vector<std::string>& arguments = {}) {
  return game.run(app::maint(), arguments);
}

// The first entry of hiscore.dat is no field here, because each case starts from the same Eve with
// 900 and expects her back unchanged.
struct CloseOutCase {
  const char* what;
  std::string roster;
  std::string second_entry;  // the last two lines of hiscore.dat
};

TEST(Maint, RecordsTheLeaderAndEmptiesTheRoster) {
  // With a count of 2.5, Bob's 40 and Ann's 50 are read and Cy's 90 is not, so Ann leads; a count
  // taken as 3 would give Cy. Bob's 123456789.25 is more than Eve's 900 and still lands in the
  // second entry: maint does not compare the leader with the first.
  const CloseOutCase cases[] = {
      {"the higher score leads", roster({{"Bob", "40"}, {"Ann", "70"}}), "Ann\r\n 70 \r\n"},
      {"a tie goes to the first in the file", roster({{"Bob", "70"}, {"Ann", "70"}, {"Cy", "5"}}),
       "Bob\r\n 70 \r\n"},
      {"an empty roster blanks the entry", kEmptyRoster, "\r\n 0 \r\n"},
      {"a count of 2.5 reads two entries",
       "2.5\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n50\r\nCy\r\nx\r\n90\r\n", "Ann\r\n 50 \r\n"},
      {"fields on one line, scores as doubles", "2,Bob,x,123456789.25,Ann,x,-3\r\n",
       "Bob\r\n 123456789.25 \r\n"},
      {"a name that needs its quotation marks", roster({{"\"Smith, J\"", "9"}}),
       "\"Smith, J\"\r\n 9 \r\n"},
  };
  for (const CloseOutCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory game;
    game.write("hiscore.dat", kEveAndOld);
    game.write("player.dat", c.roster);
    const ProgramRun run = run_maint(game);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(game.file("hiscore.dat"), "Eve\r\n 900 \r\n" + c.second_entry);
    EXPECT_EQ(game.file("player.dat"), kEmptyRoster);
    EXPECT_EQ(game.files().size(), 2u) << "no other file is left behind";
  }
}

// A word typed after the command must not close the period.
TEST(Maint, RefusesAnOperandAndTouchesNothing) {
  GameDirectory game;
  game.write("hiscore.dat", kEveAndOld);
  game.write("player.dat", roster({{"Bob", "40"}}));
  // The whole directory is kept for the comparison, so a file added by the run would fail the test
  // as a changed one would.
  const auto before = game.files();
  const ProgramRun run = run_maint(game, {"player.dat", "extra"});
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(game.files(), before);
}

// A close-out is not harmless to repeat. The first run records Ann with 70 and empties the roster;
// the second finds no players, ends with 0 all the same and blanks the entry that held Ann.
TEST(Maint, ASecondRunFindsTheRosterEmpty) {
  GameDirectory game;
  game.write("hiscore.dat", kEveAndOld);
  game.write("player.dat", roster({{"Bob", "40"}, {"Ann", "70"}}));
  ASSERT_EQ(run_maint(game).status, 0);
  const ProgramRun run = run_maint(game);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(game.file("hiscore.dat"), "Eve\r\n 900 \r\n\r\n 0 \r\n");
  EXPECT_EQ(game.file("player.dat"), kEmptyRoster);
}

TEST(Maint, HoldsMoreThanFiftyEntriesAndFindsTheTrueLeader) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 1; i <= 300; ++i) {
    // Player i scores i, except that P257 scores 1000. A reader that stopped after fifty entries
    // would name P50, and one that kept the last entry would name P300.
    entries.emplace_back("P" + std::to_string(i), std::to_string(i == 257 ? 1000 : i));
  }
  GameDirectory game;
  game.write("hiscore.dat", kEveAndOld);
  game.write("player.dat", roster(entries));
  const ProgramRun run = run_maint(game);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(game.file("hiscore.dat"), "Eve\r\n 900 \r\nP257\r\n 1000 \r\n");
}

// One entry in three forms: the bytes that maint reads, the name without its quotation marks, and
// the bytes that maint must write.
struct FirstEntryCase {
  const char* what;
  std::string first_entry;  // as the game wrote it
  std::string name;         // as the reader delivers it
  std::string lines;        // as maint writes it back
};

// The first entry goes through a read and a write; it must come back as the same fields, or the
// all-time high score would be lost at the next close-out.
TEST(Maint, PassesTheFirstEntryThroughAsTheSameValues) {
  // The scores show how a value is written. 1.5E+07 comes back as 15000000, while 1D+16 keeps its
  // exponent. The seventeen digits of 12345678901234567 are rounded to sixteen,
  // 1.234567890123457D+16. -12.5E-2 is -.125, with no zero before the point and the sign where a
  // positive number has its blank.
  const FirstEntryCase cases[] = {
      {"a plain name", "Eve\r\n900\r\n", "Eve", "Eve\r\n 900 \r\n"},
      {"a comma", "\"Smith, J\"\r\n900\r\n", "Smith, J", "\"Smith, J\"\r\n 900 \r\n"},
      {"leading and trailing blanks", "\"  Eve \"\r\n900\r\n", "  Eve ", "\"  Eve \"\r\n 900 \r\n"},
      {"a line end", "\"Eve\r\nAdams\"\r\n900\r\n", "Eve\r\nAdams",
       "\"Eve\r\nAdams\"\r\n 900 \r\n"},
      {"a quotation mark inside", "Eve \"E\" A\r\n900\r\n", "Eve \"E\" A",
       "Eve \"E\" A\r\n 900 \r\n"},
      {"an exponent with E", "Eve\r\n1.5E+07\r\n", "Eve", "Eve\r\n 15000000 \r\n"},
      {"an exponent with D", "Eve\r\n1D+16\r\n", "Eve", "Eve\r\n 1D+16 \r\n"},
      {"a double's sixteen digits", "Eve\r\n12345678901234567\r\n", "Eve",
       "Eve\r\n 1.234567890123457D+16 \r\n"},
      {"a negative fraction", "Eve\r\n-12.5E-2\r\n", "Eve", "Eve\r\n-.125 \r\n"},
  };
  for (const FirstEntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory game;
    game.write("hiscore.dat", c.first_entry + "Old\r\n10\r\n");
    game.write("player.dat", roster({{"Ann", "70"}}));
    const ProgramRun run = run_maint(game);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 0);
    const std::string written = game.file("hiscore.dat");
    EXPECT_EQ(written, c.lines + "Ann\r\n 70 \r\n");
    // The comparison of bytes settles the form; reading them back settles that the fields still
    // mean the same name and scores, with quotation marks taken off where they only enclosed the
    // name.
    const testing_support::HighScoreFields fields =
        testing_support::read_high_score_fields(written);
    EXPECT_EQ(fields.error, frame::ErrorNumber::kNone);
    EXPECT_EQ(fields.first_name, c.name);
    EXPECT_EQ(fields.second_name, "Ann");
    EXPECT_EQ(fields.second_score, 70.0);

    // And it stays so at every later close-out.
    ASSERT_EQ(run_maint(game).status, 0);
    // This run read what the run before it wrote, so equal bytes show that the written form no
    // longer changes. The second entry is blank because the first run emptied the roster.
    EXPECT_EQ(game.file("hiscore.dat"), c.lines + "\r\n 0 \r\n");
  }
}

struct FailureCase {
  const char* what;
  const char* hiscore;  // nullptr: no such file
  const char* player;
  std::string report;
  int status;
};

TEST(Maint, MissingOrShortFilesEndTheRunBeforeAnythingIsWritten) {
  const std::string player = roster({{"Bob", "40"}, {"Ann", "70"}});
  // The cases hold pointers into `player`, which therefore has to outlive them. A null pointer
  // stands for a missing file and "" for one that exists without a byte; the first ends with 53,
  // the second with 62. The reported address ends in 1 where hiscore.dat is at fault and in 2
  // where player.dat is.
  const FailureCase cases[] = {
      {"no hiscore.dat", nullptr, player.c_str(),
       "\r\nFile not found in module MAINT    at address 0051:0001\r\n", 53},
      {"a short hiscore.dat", "Eve\r\n 900 \r\nOld\r\n", player.c_str(),
       "\r\nInput past end of file in module MAINT    at address 0051:0001\r\n", 62},
      {"no player.dat", kEveAndOld, nullptr,
       "\r\nFile not found in module MAINT    at address 0051:0002\r\n", 53},
      {"a short player.dat", kEveAndOld, "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n",
       "\r\nInput past end of file in module MAINT    at address 0051:0002\r\n", 62},
      {"an empty player.dat", kEveAndOld, "",
       "\r\nInput past end of file in module MAINT    at address 0051:0002\r\n", 62},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory game;
    if (c.hiscore != nullptr) game.write("hiscore.dat", c.hiscore);
    if (c.player != nullptr) game.write("player.dat", c.player);
    const auto before = game.files();
    const ProgramRun run = run_maint(game);
    EXPECT_EQ(run.output, c.report);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(game.files(), before);
  }
}

TEST(Maint, HelpSaysHowToUseItAndTouchesNothing) {
  GameDirectory game;
  game.write("hiscore.dat", kEveAndOld);
  // Bob is on the roster so that a close-out run by mistake would show in the files.
  game.write("player.dat", roster({{"Bob", "40"}}));
  const auto before = game.files();
  const ProgramRun run = run_maint(game, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, app::maint().help());
  EXPECT_EQ(game.files(), before);
}

}  // namespace
