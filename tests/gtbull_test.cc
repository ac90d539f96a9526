// gtbull as a whole program, run over the in-memory system. The expected bulletins are built here
// from their layout, apart from the program's own constants.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "support/game_directory.h"

namespace {

using testing_support::GameDirectory;
using testing_support::ProgramRun;

// A player line as the bulletins must show it: the name as shown (cut, control bytes made
// "?"), and the score's text form.
struct Row {
  std::string name;
  // Rows built as roster input hold the raw field instead, such as " 40 ", which the bulletins
  // then show as " 40": a leading blank stands for the missing minus sign and the trailing blank
  // is gone.
  std::string score;
};

// The count is unsigned, so a subtraction in a caller that went below zero would wrap to a huge
// value and the string constructor would throw. Expected names must therefore be at most 22 bytes
// and scores at most 19.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Builds the framed bulletin byte for byte. Every line between the borders goes through panel(),
// which takes text of exactly 48 visible columns; escape sequences inside the text take up bytes
// but no columns, so they are left out of that sum.
std::string ansi_bulletin(const std::vector<Row>& rows) {
  const std::string esc = "\x1B[";
  const std::string indent = blanks(13);
  const std::string left = indent + esc + "0;30;47m" + "\xBA" + " ";
  const std::string right = esc + "0;30;47m" + " " + "\xBA" + esc + "0m" + "\r\n";
  // Only the colour of the inner text varies. The frame pieces on both sides set their own colours
  // again, and the right one ends with a reset, so no colour runs on into the next line.
  const auto panel = [&](const std::string& colour, const std::string& text) {
    return left + esc + colour + text + right;
  };
  const std::string empty = panel("1;37;44m", blanks(48));
  // `corners` holds the left corner byte, then the right one. The 50 bars between them span the 48
  // text columns and the blank that the frame keeps on each side.
  const auto border = [&](const char* corners) {
    return indent + esc + "0;30;47m" + corners[0] + std::string(50, '\xCD') + corners[1] + esc +
           "0m" + "\r\n";
  };
  // Both headings fill the 48 columns: 13 + 21 + 14 for the title and 17 + 14 + 17 for the line
  // below it.
  std::string bytes = "\r\n" + border("\xC9\xBB") + empty +
                      panel("1;36;44m", blanks(13) + "-=-= GLYPHTANGLE =-=-" + blanks(14)) + empty +
                      panel("1;33;44m", blanks(17) + "T O P    T E N" + blanks(17)) + empty;
  for (const Row& row : rows) {
    // 7 + 22 + 12 + 7 columns; a 13-byte score takes its extra column from the last 7.
    const std::size_t score_width = row.score.size() > 12 ? row.score.size() : 12;
    // The name is padded to its 22 columns, which with the margin makes 29 of the 48; the score
    // part has to supply the other 19.
    const std::string name_part = blanks(7) + row.name + blanks(22 - row.name.size());
    // The score is right-aligned in 12 columns, and its colour starts after the padding. " 40"
    // gives 9 blanks, 3 bytes and 7 blanks; " 1.234568E+07" has 13 bytes and gives 0, 13 and 6.
    // Both add up to 19.
    const std::string score_part = blanks(score_width - row.score.size()) + esc + "1;31;44m" +
                                   row.score + blanks(7 - (score_width - 12));
    bytes += panel("1;32;44m", name_part + score_part);
  }
  return bytes + empty + border("\xC8\xBC") + esc + "0m" + "\r\n";
}

// Unlike in the ANSI form, scores here are left-aligned: each starts after 24 + 22 + 5 = 51
// columns. Nothing follows the score but the line end, so a 13-byte score needs no adjustment.
std::string plain_bulletin(const std::vector<Row>& rows) {
  std::string bytes = "\r\n" + blanks(35) + "Glyphtangle\r\n\r\n";
  for (const Row& row : rows) {
    bytes += blanks(24) + row.name + blanks(22 - row.name.size()) + blanks(5) + row.score + "\r\n";
  }
  return bytes;
}

// Seven fields, one a line, with the bulletin paths as the sixth and seventh. The five before them
// are filler of different kinds (a number, a quoted path, text with outer blanks) that the reader
// must step over without losing count.
std::string configuration(const std::string& ansi, const std::string& plain) {
  return "Glyphtangle\r\n4\r\n\"C:\\GAME\"\r\n  some text  \r\nmore\r\n" + ansi + "\r\n" + plain +
         "\r\n";
}

const std::string kConfiguration = configuration("bulletin.ans", "bulletin.txt");

// `count` first, then each entry as name, note, score, one field a line.
std::string roster(const std::string& count, const std::vector<Row>& entries) {
  // The count is passed as text and not taken from the entries, so that a case can declare a
  // number that differs from what follows, as " 2.5 " does before three entries.
  std::string bytes = count + "\r\n";
  for (const Row& entry : entries) bytes += entry.name + "\r\nnote\r\n" + entry.score + "\r\n";
  return bytes;
}

// The module name is padded to eight columns, which is why three blanks stand before "at".
std::string report(const std::string& message, const std::string& location) {
  return "\r\n" + message + " in module GTBULL   at address " + location + "\r\n";
}

ProgramRun run_gtbull(GameDirectory& game, std::vector<std::string> arguments = {"cfg.txt"}) {
  return game.run(app::gtbull(), std::move(arguments));
}

// Scores rise with the position in the file, so the best players come last and a wrong cut-off in
// the reading shows in the first row of the bulletin.
std::vector<Row> numbered_players(int count) {
  std::vector<Row> players;
  for (int i = 1; i <= count; ++i) players.push_back({"P" + std::to_string(i), std::to_string(i)});
  return players;
}

TEST(Gtbull, ShowsTheBestTenOfTheRoster) {
  struct Case {
    const char* what;
    std::string roster;
    std::vector<Row> shown;
  };
  // With twelve players, Lu (2) and Ida (1) drop out, and the three scores of 40 keep the order
  // Ann, Cy, Gus. In the fractional counts the entry left unread has the highest score: C with 3
  // for 2.5, and P11 for 10.5. Reading one entry too many would therefore put it at the top.
  const Case cases[] = {
      {"an empty roster gives the fixed lines alone", " 0 \r\n", {}},
      {"twelve players: the ten best, ties in file order",
       roster(" 12 ", {{"Ann", " 40 "},
                       {"Bob", " 75 "},
                       {"Cy", " 40 "},
                       {"Dee", " 12 "},
                       {"Eve", " 90 "},
                       {"Fay", " 3 "},
                       {"Gus", " 40 "},
                       {"Hal", " 55 "},
                       {"Ida", " 1 "},
                       {"Jo", " 75 "},
                       {"Kim", " 8 "},
                       {"Lu", " 2 "}}),
       {{"Eve", " 90"},
        {"Bob", " 75"},
        {"Jo", " 75"},
        {"Hal", " 55"},
        {"Ann", " 40"},
        {"Cy", " 40"},
        {"Gus", " 40"},
        {"Dee", " 12"},
        {"Kim", " 8"},
        {"Fay", " 3"}}},
      {"a count of 2.5 reads and shows two",
       roster(" 2.5 ", {{"A", "1"}, {"B", "2"}, {"C", "3"}}),
       {{"B", " 2"}, {"A", " 1"}}},
      {"a count of 10.5 shows ten of eleven",
       roster(" 10.5 ", numbered_players(11)),
       {{"P10", " 10"},
        {"P9", " 9"},
        {"P8", " 8"},
        {"P7", " 7"},
        {"P6", " 6"},
        {"P5", " 5"},
        {"P4", " 4"},
        {"P3", " 3"},
        {"P2", " 2"},
        {"P1", " 1"}}},
      {"names of 22 and 23 bytes and an empty name",
       roster(" 3 ", {{std::string(22, 'a'), "3"}, {std::string(22, 'b') + "X", "2"}, {"", "1"}}),
       {{std::string(22, 'a'), " 3"}, {std::string(22, 'b'), " 2"}, {"", " 1"}}},
      {"lower-case names stay as they are",
       roster(" 1 ", {{"mixed Case ann", "5"}}),
       {{"mixed Case ann", " 5"}}},
      {"control bytes and DEL show as ?, bytes from 80h pass",
       roster(" 3 ", {{"\"a\x1B[2Jb\r\nc\"", "3"}, {"x\ty\x7F\x01z", "2"}, {"\x80\xE9\xFF", "1"}}),
       {{"a?[2Jb??c", " 3"}, {"x?y??z", " 2"}, {"\x80\xE9\xFF", " 1"}}},
      {"a control byte past the cut is not shown",
       roster(" 1 ", {{std::string(22, 'n') + "\x1B", "1"}}),
       {{std::string(22, 'n'), " 1"}}},
      {"a 13-byte score keeps the line's 48 columns",
       roster(" 3 ", {{"Ann", " 12345678 "}, {"Bob", " 9999999 "}, {"Cy", "-12345678"}}),
       {{"Ann", " 1.234568E+07"}, {"Bob", " 9999999"}, {"Cy", "-1.234568E+07"}}},
      {"negative and fractional scores",
       roster(" 4 ", {{"Neg", "-3"}, {"Half", ".5"}, {"Frac", "-12.5"}, {"Q", "-.25"}}),
       {{"Half", " .5"}, {"Q", "-.25"}, {"Neg", "-3"}, {"Frac", "-12.5"}}},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps the bulletins of one case from satisfying the next.
    GameDirectory game;
    game.write("cfg.txt", kConfiguration);
    game.write("player.dat", c.roster);
    const ProgramRun run = run_gtbull(game);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.output, "") << c.what;
    EXPECT_EQ(game.file("bulletin.ans"), ansi_bulletin(c.shown)) << c.what;
    EXPECT_EQ(game.file("bulletin.txt"), plain_bulletin(c.shown)) << c.what;
    EXPECT_EQ(game.file("player.dat"), c.roster) << c.what;
  }
}

TEST(Gtbull, TakesTheBulletinPathsFromTheConfiguration) {
  const std::string players = roster(" 2 ", {{"Ann", "40"}, {"Bob", "7"}});
  const std::vector<Row> shown = {{"Ann", " 40"}, {"Bob", " 7"}};
  struct Case {
    const char* what;
    std::string configuration;
    // player.dat is listed in each case rather than added by the loop, since one case overwrites
    // it with a bulletin.
    std::map<std::string, std::string> files;  // besides cfg.txt
  };
  // The second path has no dot, yet its first eight characters become the name and the next three
  // the extension: "longbulletin" gives longbull.eti. The last two cases depend on order: the
  // roster must be read to its end before the ANSI bulletin is created over it, and the plain
  // bulletin must be written after the ANSI one.
  const Case cases[] = {
      {"long names take the 8.3 form, created in lower case",
       configuration("Bulletin.Ansi", "longbulletin"),
       {{"bulletin.ans", ansi_bulletin(shown)},
        {"longbull.eti", plain_bulletin(shown)},
        {"player.dat", players}}},
      {"a comma outside quotation marks makes two fields and shifts the paths",
       "a,b\r\n2\r\n3\r\n4\r\nb.ans\r\nc.txt\r\nunused.txt\r\n",
       {{"b.ans", ansi_bulletin(shown)},
        {"c.txt", plain_bulletin(shown)},
        {"player.dat", players}}},
      {"a bulletin may replace the roster it was made from",
       configuration("player.dat", "bulletin.txt"),
       {{"player.dat", ansi_bulletin(shown)}, {"bulletin.txt", plain_bulletin(shown)}}},
      {"the plain bulletin replaces an ANSI bulletin of the same path",
       configuration("same.txt", "SAME.TXT"),
       {{"same.txt", plain_bulletin(shown)}, {"player.dat", players}}},
  };
  for (const Case& c : cases) {
    GameDirectory game;
    game.write("cfg.txt", c.configuration);
    game.write("player.dat", players);
    const ProgramRun run = run_gtbull(game);
    EXPECT_EQ(run.status, 0) << c.what;
    std::map<std::string, std::string> expected = c.files;
    expected["cfg.txt"] = c.configuration;
    // The whole directory is compared, so a stray or leftover file fails the case as well as a
    // wrong bulletin.
    EXPECT_EQ(game.files(), expected) << c.what;
  }
}

TEST(Gtbull, FailsBeforeWritingWhatItCannotRead) {
  const std::string players = roster(" 1 ", {{"Ann", "40"}});
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string configuration;  // empty: no configuration file
    std::string roster;         // empty: no player.dat
    int error;
    std::string report;
  };
  // The address tells how far the run came: 0041:0001 up to opening the configuration, 0041:0002
  // while reading its fields, 0041:0003 for the roster. The rosters with a bad count hold no
  // entries at all, so errors 9, 6 and 7 must come from the count itself; reading on would give 62
  // instead.
  const Case cases[] = {
      {"no command tail",
       {},
       kConfiguration,
       players,
       52,
       report("Bad file name or number", "0041:0001")},
      {"blanks only",
       {"   "},
       kConfiguration,
       players,
       52,
       report("Bad file name or number", "0041:0001")},
      {"no configuration file",
       {"cfg.txt"},
       "",
       players,
       53,
       report("File not found", "0041:0001")},
      {"six fields",
       {"cfg.txt"},
       "1\r\n2\r\n3\r\n4\r\n5\r\nbulletin.ans\r\n",
       players,
       62,
       report("Input past end of file", "0041:0002")},
      {"lines ended by LF alone are one field",
       {"cfg.txt"},
       "1\n2\n3\n4\n5\nbulletin.ans\nbulletin.txt\n",
       players,
       62,
       report("Input past end of file", "0041:0002")},
      {"no player.dat", {"cfg.txt"}, kConfiguration, "", 53, report("File not found", "0041:0003")},
      {"a short player.dat",
       {"cfg.txt"},
       kConfiguration,
       " 2 \r\nAnn\r\nx\r\n 40 \r\n",
       62,
       report("Input past end of file", "0041:0003")},
      {"a count of -1",
       {"cfg.txt"},
       kConfiguration,
       "-1\r\n",
       9,
       report("Subscript out of range", "0041:0003")},
      {"a count of 20,000",
       {"cfg.txt"},
       kConfiguration,
       " 20000 \r\n",
       9,
       report("Subscript out of range", "0041:0003")},
      {"a count of 40,000",
       {"cfg.txt"},
       kConfiguration,
       " 40000 \r\n",
       6,
       report("Overflow", "0041:0003")},
      {"a count of 16,383",
       {"cfg.txt"},
       kConfiguration,
       " 16383 \r\n",
       7,
       report("Out of memory", "0041:0003")},
  };
  for (const Case& c : cases) {
    GameDirectory game;
    if (!c.configuration.empty()) game.write("cfg.txt", c.configuration);
    if (!c.roster.empty()) game.write("player.dat", c.roster);
    // Taken after the inputs are written, so equality after the run shows both that no bulletin
    // was created and that the inputs are unchanged.
    const auto before = game.files();
    const ProgramRun run = run_gtbull(game, c.arguments);
    EXPECT_EQ(run.status, c.error) << c.what;
    EXPECT_EQ(run.output, c.report) << c.what;
    EXPECT_EQ(game.files(), before) << c.what;
  }
}

TEST(Gtbull, APlainBulletinThatCannotBeCreatedLeavesTheAnsiBulletinComplete) {
  GameDirectory game;
  // No directory "nodir" is made, so only the second bulletin's path fails. The ANSI bulletin is
  // already finished by then.
  game.write("cfg.txt", configuration("bulletin.ans", "nodir/bulletin.txt"));
  game.write("player.dat", roster(" 1 ", {{"Ann", "40"}}));
  const ProgramRun run = run_gtbull(game);
  EXPECT_EQ(run.status, 76);
  EXPECT_EQ(run.output, report("Path not found", "0043:0000"));
  EXPECT_EQ(game.file("bulletin.ans"), ansi_bulletin({{"Ann", " 40"}}));
}

// Only the best entries are held while the roster is read, so names of any total size load:
// 2,200 names of 32,000 bytes, and the last entry leads.
TEST(Gtbull, NamesOfAnyTotalSizeAreRead) {
  GameDirectory game;
  game.write("cfg.txt", kConfiguration);
  const std::string name(32000, 'n');
  std::string players = " 2200 \r\n";
  // 2,199 equal entries plus "Last" match the declared 2,200; the names alone come to about 70
  // million bytes.
  for (int i = 0; i < 2199; ++i) players += name + "\r\nx\r\n 1 \r\n";
  players += "Last\r\nx\r\n 2 \r\n";
  game.write("player.dat", players);
  const ProgramRun run = run_gtbull(game);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  std::vector<Row> rows{{"Last", " 2"}};
  // The nine places after "Last" go to tied entries, each name cut from 32,000 bytes to 22.
  for (int i = 0; i < 9; ++i) rows.push_back({std::string(22, 'n'), " 1"});
  EXPECT_EQ(game.file("bulletin.ans"), ansi_bulletin(rows));
  EXPECT_EQ(game.file("bulletin.txt"), plain_bulletin(rows));
}

TEST(Gtbull, HelpNamesTheUsageAndTouchesNothing) {
  GameDirectory game;
  // The directory holds no configuration or roster, so status 0 also shows that help is answered
  // before either is looked for.
  const ProgramRun run = run_gtbull(game, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, app::gtbull().help());
  EXPECT_TRUE(game.files().empty());
}

}  // namespace
