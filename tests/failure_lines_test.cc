// What a failing run tells the operator, as whole runs over the in-memory system: the fatal
// report on standard output as it always was, and beside it one line on standard error that
// says what was being done, to which file, and why.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "fake/fake_seam.h"
#include "support/configuration.h"
#include "support/game_directory.h"

namespace {

using host::FakeSeam;
using host::SeamCall;
using host::SeamRecord;
using testing_support::DirectoryFiles;
using testing_support::GameDirectory;

using testing_support::kConfiguration;
// A count, then three CR LF lines for each player: a name, a second field and a score. The count
// of 2 must match the entries, Bob with 40 and Ann with 70, or the reading would end early, as in
// the case of a roster shorter than its count.
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
// Pairs of lines, a name and then its score with blanks around the number. There is no count in
// front, unlike the roster.
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";

// Makes each open of exactly this path fail with the errno given; 0 lets a call through. The rule
// is kept by the seam after this function returns, so it captures copies, not references. The path
// must be spelled as the seam records it, here in the case the file has on the disk.
void fail_open_of(FakeSeam& seam, const std::string& path, int error) {
  seam.add_failure_rule([=](const SeamRecord& call) {
    return call.call == SeamCall::kOpen && call.path == path ? error : 0;
  });
}

// 20,000 entries of 14 bytes, more than one block of reading: the first is the leader.
std::string long_roster() {
  // The count line takes 7 bytes, Ada's entry 12 and the 19,999 others 11 each: 220,008 bytes in
  // all, so that the program has to read more than once.
  std::string roster = "20000\r\nAda\r\nx\r\n90\r\n";
  // Starts at 1 because Ada is already the first entry; the entries then come to the 20,000 that
  // the count line promises.
  for (int k = 1; k < 20000; ++k) roster += "Pat\r\nx\r\n5\r\n";
  return roster;
}

using testing_support::configuration;

// One run of one program: the files it finds, what is made to go wrong, and the exact text of both
// streams. The optional arguments come last with a default, so that most rows can leave them out.
struct Case {
  // Shown with a failed expectation, to tell which row it came from.
  const char* what;
  // A function, not the description itself, so that the loop can compare it with app::gtbull to
  // choose the usual arguments.
  const app::ProgramInfo& (*program)();
  // The whole content of the game directory at the start: a file left out here is missing for the
  // program.
  DirectoryFiles files;
  // Called once the directory is filled and before the program runs; null when the files alone
  // bring about the failure. As a plain function pointer it takes only lambdas without captures,
  // so paths are written out inside them.
  void (*arrange)(FakeSeam& seam);
  // Empty in the rows where an option is refused: those failures speak on standard error alone.
  const char* report;  // standard output, byte for byte
  const char* error;   // standard error, byte for byte
  // When given, the arguments in place of the usual ones (gtbull's "cfg.txt", none for the others).
  std::optional<std::vector<std::string>> arguments = std::nullopt;
};

// Runs each row in a game directory of its own and compares both streams whole. The rows go from
// missing files through system errors and malformed contents to refused arguments and the failures
// of the options.
TEST(FailureLines, EachFailureSaysWhichFileAndWhyBesideTheReport) {
  // The complete set, with which a row fails only through its arrangement or its arguments.
  const DirectoryFiles game = {
      {"cfg.txt", kConfiguration}, {"player.dat", kRoster}, {"hiscore.dat", kHighScores}};
  // A copy, so that h.csv stays absent from the other rows; the row of the missing history depends
  // on that.
  DirectoryFiles with_history = game;
  with_history["h.csv"] = "closed,leader,score,players\r\nada\r\n";
  // In the error lines a file that was not found appears under its upper-case DOS name, as
  // /game/PLAYER.DAT, while one that exists appears as the disk spells it, as /game/player.dat. A
  // bad value is placed by its entry, field or line instead of a full path.
  const Case cases[] = {
      {"maint without hiscore.dat",
       app::maint,
       {{"player.dat", kRoster}},
       nullptr,
       "\r\nFile not found in module MAINT    at address 0051:0001\r\n",
       "maint: cannot read 'hiscore.dat' (/game/HISCORE.DAT): No such file or directory\n"},
      {"maint without player.dat",
       app::maint,
       {{"hiscore.dat", kHighScores}},
       nullptr,
       "\r\nFile not found in module MAINT    at address 0051:0002\r\n",
       "maint: cannot read 'player.dat' (/game/PLAYER.DAT): No such file or directory\n"},
      {"gtbull without its configuration",
       app::gtbull,
       {{"player.dat", kRoster}},
       nullptr,
       "\r\nFile not found in module GTBULL   at address 0041:0001\r\n",
       "gtbull: cannot read 'cfg.txt' (/game/CFG.TXT): No such file or directory\n"},
      {"gtbull without player.dat",
       app::gtbull,
       {{"cfg.txt", kConfiguration}},
       nullptr,
       "\r\nFile not found in module GTBULL   at address 0041:0003\r\n",
       "gtbull: cannot read 'player.dat' (/game/PLAYER.DAT): No such file or directory\n"},
      {"maint run in the wrong directory", app::maint, game,
       [](FakeSeam& seam) {
         // The game files stay in /game, so a program started from here finds neither of them and
         // stops at hiscore.dat, the first that maint reads.
         seam.add_directory("/home/op");
         seam.set_working_directory("/home/op");
       },
       "\r\nFile not found in module MAINT    at address 0051:0001\r\n",
       "maint: cannot read 'hiscore.dat' (/home/op/HISCORE.DAT): No such file or directory\n"},
      {"a roster that the user may not read", app::gtbull, game,
       [](FakeSeam& seam) { fail_open_of(seam, "/game/player.dat", EACCES); },
       "\r\nPath/File access error in module GTBULL   at address 0041:0003\r\n",
       "gtbull: cannot read 'player.dat' (/game/player.dat): Permission denied\n"},
      {"a full disk under the ANSI bulletin", app::gtbull, game,
       [](FakeSeam& seam) { seam.set_disk_capacity(0); },
       "\r\nDisk full in module GTBULL   at address 0042:0007\r\n",
       "gtbull: cannot replace 'bulletin.ans' (/game/bulletin.ans): No space left on device\n"},
      {"a bulletin path into a directory that does not exist",
       app::gtbull,
       {{"cfg.txt",
         "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nnone\\bulletin.ans\r\nbulletin.txt\r\n"},
        {"player.dat", kRoster}},
       nullptr,
       "\r\nPath not found in module GTBULL   at address 0042:0000\r\n",
       "gtbull: cannot create 'none\\bulletin.ans' (/game/NONE/BULLETIN.ANS): No such file or "
       "directory\n"},
      {"a bad number in the roster",
       app::maint,
       {{"hiscore.dat", kHighScores},
        {"player.dat", "3\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n1D+999\r\nCy\r\nx\r\n5\r\n"}},
       nullptr,
       "\r\nOverflow in module MAINT    at address 0051:0002\r\n",
       "maint: player.dat: entry 2 of 3: a number too large for its kind\n"},
      {"a roster shorter than its count",
       app::maint,
       {{"hiscore.dat", kHighScores}, {"player.dat", "5\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n"}},
       nullptr,
       "\r\nInput past end of file in module MAINT    at address 0051:0002\r\n",
       "maint: player.dat: entry 3 of 5: the file ends too soon\n"},
      // A disk error after the first block: the file and the system's reason.
      {"a disk error deep in a long roster",
       app::maint,
       {{"hiscore.dat", kHighScores}, {"player.dat", long_roster()}},
       [](FakeSeam& seam) {
         // The count of reads lives in the rule itself, which is why the lambda is mutable: it has
         // to last from one call to the next.
         seam.add_failure_rule([reads = 0](const SeamRecord& call) mutable {
           // Other calls and other files pass and are not counted, so reading hiscore.dat does not
           // use up the read that is let through.
           if (call.call != SeamCall::kRead || call.path != "/game/player.dat") return 0;
           // The first read succeeds; the second and all later ones fail, so that trying again
           // cannot hide the error.
           return ++reads >= 2 ? EIO : 0;
         });
       },
       "\r\nDevice I/O error in module MAINT    at address 0051:0002\r\n",
       "maint: cannot read 'player.dat' (/game/player.dat): Input/output error\n"},
      {"a score that its type mark does not fit",
       app::gtbull,
       {{"cfg.txt", kConfiguration}, {"player.dat", "1\r\nBob\r\nx\r\n40000%\r\n"}},
       nullptr,
       "\r\nType mismatch in module GTBULL   at address 0041:0003\r\n",
       "gtbull: player.dat: entry 1 of 1: a number that its type mark (% or &) does not fit\n"},
      {"a roster count that gtbull cannot size",
       app::gtbull,
       {{"cfg.txt", kConfiguration}, {"player.dat", "-1\r\n"}},
       nullptr,
       "\r\nSubscript out of range in module GTBULL   at address 0041:0003\r\n",
       "gtbull: player.dat: the count of players: a count below 0 or of 16,384 or more\n"},
      {"a name of 32,767 bytes",
       app::maint,
       {{"hiscore.dat", std::string(32767, 'E') + "\r\n 900 \r\nOld\r\n 10 \r\n"},
        {"player.dat", kRoster}},
       nullptr,
       "\r\nIllegal function call in module MAINT    at address 0051:0001\r\n",
       "maint: hiscore.dat: the first name: a field of 32,767 bytes or more\n"},
      {"a configuration of fewer than seven fields",
       app::gtbull,
       {{"cfg.txt", "Glyphtangle\r\nC:\\GAME\r\n4\r\n"}, {"player.dat", kRoster}},
       nullptr,
       "\r\nInput past end of file in module GTBULL   at address 0041:0002\r\n",
       "gtbull: cfg.txt: field 4 of 7: the file ends too soon\n"},
      // The status stays 52, and the line points to the usage as a refused command line does.
      {"no configuration given", app::gtbull, game, nullptr,
       "\r\nBad file name or number in module GTBULL   at address 0041:0001\r\n",
       "gtbull: no configuration file given\nTry 'gtbull --help' for more information.\n",
       std::vector<std::string>{}},
      {"a configuration given as blanks alone", app::gtbull, game, nullptr,
       "\r\nBad file name or number in module GTBULL   at address 0041:0001\r\n",
       "gtbull: no configuration file given\nTry 'gtbull --help' for more information.\n",
       std::vector<std::string>{"  "}},
      // An empty folder is a slip of the command line, told as gtbull's options tell theirs.
      {"an empty --archive folder", app::maint, game, nullptr, "",
       "maint: invalid argument '' for '--archive'\nTry 'maint --help' for more information.\n",
       std::vector<std::string>{"--archive="}},
      // Files written with the host's own line ends read as one long field.
      {"a configuration of LF line ends",
       app::gtbull,
       {{"cfg.txt", "Glyphtangle\nC:\\GAME\n4\n60\nSysop\nbulletin.ans\nbulletin.txt\n"},
        {"player.dat", kRoster}},
       nullptr,
       "\r\nInput past end of file in module GTBULL   at address 0041:0002\r\n",
       "gtbull: cfg.txt: its line ends are LF, not CR LF (field 2 of 7: the file ends too soon)\n"},
      {"a roster of LF line ends",
       app::maint,
       {{"hiscore.dat", kHighScores}, {"player.dat", "2\nBob\nx\n40\nAnn\nx\n70\n"}},
       nullptr,
       "\r\nInput past end of file in module MAINT    at address 0051:0002\r\n",
       "maint: player.dat: its line ends are LF, not CR LF (entry 1 of 2: the file ends too "
       "soon)\n"},
      {"a roster with a CR among LF line ends: its fields are as they are",
       app::maint,
       {{"hiscore.dat", kHighScores}, {"player.dat", "2\r\nBob\nx\n40\nAnn\nx\n70\n"}},
       nullptr,
       "\r\nInput past end of file in module MAINT    at address 0051:0002\r\n",
       "maint: player.dat: entry 1 of 2: the file ends too soon\n"},
      // A path that the DOS rules cannot start anywhere names the one reason.
      {"a bulletin path that names a DOS device",
       app::gtbull,
       {{"cfg.txt", configuration("LPT1:")}, {"player.dat", kRoster}},
       nullptr,
       "\r\nDevice unavailable in module GTBULL   at address 0042:0000\r\n",
       "gtbull: cannot open 'LPT1:': LPT1: names a DOS device, not a file\n"},
      {"a bulletin path relative to another drive",
       app::gtbull,
       {{"cfg.txt", configuration("d:bulletin.ans")}, {"player.dat", kRoster}},
       nullptr,
       "\r\nDevice unavailable in module GTBULL   at address 0042:0000\r\n",
       "gtbull: cannot open 'd:bulletin.ans': there is no drive D:\n"},
      {"a working directory that is gone", app::maint, game,
       [](FakeSeam& seam) {
         // ENOENT is what getcwd gives when the working directory has been removed. The files are
         // still there, but a relative name has no place to start from.
         seam.add_failure_rule(
             [](const SeamRecord& call) { return call.call == SeamCall::kGetcwd ? ENOENT : 0; });
       },
       "\r\nDevice unavailable in module MAINT    at address 0051:0001\r\n",
       "maint: cannot open 'hiscore.dat': the working directory no longer exists\n"},
      {"a new page in a folder that takes no new file", app::gtbull, game,
       [](FakeSeam& seam) {
         // The folder has to exist, or the run would end with a missing directory instead of a
         // refused permission.
         seam.add_directory("/game/ro");
         seam.add_failure_rule([](const SeamRecord& call) {
           // Covers the ways a new name can come about: an open that creates, an unnamed file, the
           // link that names it, and a rename. The row thus holds whichever of them the program
           // uses.
           const bool makes =
               (call.call == SeamCall::kOpen && (call.flags & host::kOpenCreate) != 0) ||
               (call.call == SeamCall::kOpen && (call.flags & host::kOpenUnnamed) != 0) ||
               call.call == SeamCall::kLinkUnnamed || call.call == SeamCall::kRename;
           // Takes both relative and absolute spellings, since the page is given as
           // ro/standings.html and may be passed on in either form.
           const auto in_ro = [](const std::string& path) {
             return path == "ro" || path.starts_with("ro/") || path.starts_with("/game/ro");
           };
           // A rename or a link has two paths, and it is enough that one of them lies in the
           // folder.
           const bool there = in_ro(call.path) || in_ro(call.second_path);
           // Calls that make nothing, such as an open for reading, still succeed in the folder.
           return makes && there ? EACCES : 0;
         });
       },
       "\r\nPath/File access error in module GTBULL   at address 0044:0000\r\n",
       "gtbull: cannot create 'ro/standings.html': Permission denied\n",
       std::vector<std::string>{"--html", "ro/standings.html", "cfg.txt"}},
      {"the archive's copy in a folder that takes no new file", app::maint, game,
       [](FakeSeam& seam) {
         // The time in the expected name of the copy comes from the fake process's clock, which
         // stands still, so the line can be compared byte for byte.
         seam.add_directory("/game/ro");
         seam.add_failure_rule([](const SeamRecord& call) {
           // One test for two flags: the mask leaves a value other than 0 when either is set.
           const bool makes = call.call == SeamCall::kOpen &&
                              (call.flags & (host::kOpenCreate | host::kOpenUnnamed)) != 0;
           // Opens outside the folder pass, so the failure is that of the copy.
           return makes && call.path.starts_with("/game/ro") ? EACCES : 0;
         });
       },
       "\r\nPath/File access error in module MAINT    at address 0051:0006\r\n",
       "maint: cannot create 'ro/player-20260105-040000.dat': Permission denied\n",
       std::vector<std::string>{"--archive", "ro"}},
      {"a --history that is missing", app::gtbull, game, nullptr,
       "\r\nFile not found in module GTBULL   at address 0041:0009\r\n",
       "gtbull: cannot read 'h.csv': No such file or directory\n",
       std::vector<std::string>{"--history", "h.csv", "cfg.txt"}},
      {"a line of the history that is too short", app::gtbull, with_history, nullptr,
       "\r\nInput past end of file in module GTBULL   at address 0041:0009\r\n",
       "gtbull: h.csv: line 2: 1 field where a history line has 4\n",
       std::vector<std::string>{"--history", "h.csv", "cfg.txt"}},
      {"a --fame without a history", app::gtbull, game, nullptr, "",
       "gtbull: option '--fame' requires '--history', the periods that it shows\n",
       std::vector<std::string>{"--fame", "fame.ans", "cfg.txt"}},
  };
  // The expectations do not stop the test at a mismatch, so one run shows the state of all rows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);

    // Made anew for each row, so that failure rules, the disk capacity and captured output do not
    // carry over.
    GameDirectory directory(c.files);
    // Must come before the run, as the rules act only on calls made after they are added.
    if (c.arrange != nullptr) c.arrange(directory.seam);
    // gtbull needs to be told its configuration file; maint runs without arguments.
    const std::vector<std::string> usual =
        c.program == app::gtbull ? std::vector<std::string>{"cfg.txt"} : std::vector<std::string>{};
    // An empty list differs from none given: with std::vector<std::string>{} gtbull gets no
    // arguments at all, while nullopt gives it "cfg.txt".
    const testing_support::ProgramRun run = directory.run(c.program(), c.arguments.value_or(usual));
    EXPECT_EQ(run.output, c.report);
    EXPECT_EQ(run.error, c.error);
  }
}

}  // namespace
