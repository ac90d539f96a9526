// --dry-run over the in-memory system: a dry run meets every failure that an open or a check
// meets before the run writes, at the same step and told the same way as the run that writes,
// and changes nothing; what it says the run would record is what the run then records.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "fake/fake_seam.h"
#include "host/posix/files_posix.h"
#include "support/configuration.h"
#include "support/game_directory.h"

namespace {

using host::FakeSeam;
using host::SeamCall;
using host::SeamRecord;
using testing_support::DirectoryFiles;
using testing_support::GameDirectory;
using testing_support::ProgramRun;

// The count comes first, then three lines for each player: the name, a line that these tests leave
// at x, and the score. Ann's 70 stands after Bob's 40, so a ranking that merely kept the file's
// order would show in the expected texts below.
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
// Two entries of a name and a score with a blank on each side. maint puts the period's leader in
// the second, so the entry of Old is the one that goes, while Eve's stays.
constexpr char kHighScores[] = "Eve\r\n 900 \r\nOld\r\n 10 \r\n";
// The ids only have to differ from root's 0 and from each other: kUser runs the program, and the
// other two own what the program meets but did not make itself.
constexpr std::uint32_t kUser = 1000;
constexpr std::uint32_t kOther = 2000;
constexpr std::uint32_t kNobody = 65534;

// The start that most rows share. A row that needs a file missing or with other bytes spells out
// its own map instead, since this one is constant and used by every test here.
const DirectoryFiles kGame = {{"cfg.txt", testing_support::kConfiguration},
                              {"player.dat", kRoster},
                              {"hiscore.dat", kHighScores}};

// The game directory and the folder `folder` (as the fake names it) belong to a user who is not
// root and runs the program; the folder refuses new files for want of its write bit, as the
// system would refuse them, which the in-memory system (it checks no permission) is told to do.
void run_as_user_with_read_only_folder(FakeSeam& seam, const std::string& folder) {
  // The game directory goes to the same user who runs the program, so that the folder is the only
  // thing left that can refuse the run.
  seam.set_identity(kUser, kUser);
  seam.set_owner(GameDirectory::kPath, kUser, kUser);
  seam.add_directory(folder);
  // The mode and the rule below describe the same refusal to two readers. A run that writes gets
  // EACCES from its open; a dry run makes no such open and can learn of it only from the owner and
  // these bits. If one were changed without the other, the two runs would end differently.
  seam.set_mode(folder, 0555);
  seam.set_owner(folder, kUser, kUser);
  // The folder's name is captured by value because the seam keeps the rule and asks it during the
  // later runs, when the string passed to this function is gone.
  seam.add_failure_rule([folder](const SeamRecord& call) {
    // Only an open that would make an entry counts, whether a named one or an unnamed one. Opens
    // for reading still pass, which matters where the folder is the game directory itself and its
    // files must stay readable.
    const bool makes =
        call.call == SeamCall::kOpen && (call.flags & (host::kOpenCreate | host::kOpenUnnamed));
    // Zero lets the call go on. The test is on the start of the path, so "/game/ro" covers
    // "/game/ro/s.html", but it would cover "/game/rose" too: a row should not use a sibling whose
    // name begins like the folder's.
    return makes && call.path.starts_with(folder) ? EACCES : 0;
  });
}

// One failing run: the program, its words, and the state of the directory before it. No row says
// how the run ends, because the run that writes supplies the expected result for the dry one.
struct Case {
  const char* what;
  const app::ProgramInfo& (*program)();
  std::vector<std::string> arguments;
  DirectoryFiles files;
  // A plain function pointer, so a row's lambda can capture nothing and has to reach everything
  // through the seam. Null stands for no arrangement. It is called once the files are in place, so
  // it may change the mode of one of them.
  void (*arrange)(FakeSeam& seam);
  // It has a default so that only the rows about a held directory need to name it.
  bool directory_held = false;  // another run holds the game directory
};

// Each row is run twice, first writing and then with --dry-run, each time from the same start. The
// two must agree in status, output and error text, and the dry one must leave no trace.
TEST(DryRun, EndsAsTheRunWouldAtTheSameStepAndChangesNothing) {
  const DirectoryFiles no_roster = {{"cfg.txt", testing_support::kConfiguration}};
  const Case cases[] = {
      // gtbull: its configuration, the roster, each output.
      {"gtbull: no configuration", app::gtbull, {"cfg.txt"}, {{"player.dat", kRoster}}, nullptr},
      {"gtbull: no configuration given", app::gtbull, {}, kGame, nullptr},
      {"gtbull: no roster", app::gtbull, {"cfg.txt"}, no_roster, nullptr},
      {"gtbull: a configuration of LF line ends",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", "a\nb\nc\nd\ne\nbulletin.ans\nbulletin.txt\n"}, {"player.dat", kRoster}},
       nullptr},
      {"gtbull: a roster with a number too large",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", testing_support::kConfiguration}, {"player.dat", "1\r\nBob\r\nx\r\n1E+99\r\n"}},
       nullptr},
      {"gtbull: the ANSI bulletin in a folder that does not exist",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", testing_support::configuration("none\\bulletin.ans")}, {"player.dat", kRoster}},
       nullptr},
      {"gtbull: the plain bulletin in a folder that does not exist, after the ANSI one",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", testing_support::configuration("bulletin.ans", "none\\bulletin.txt")},
        {"player.dat", kRoster}},
       nullptr},
      {"gtbull: a bulletin path that breaks the DOS rules",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", testing_support::configuration("my-league.ans")}, {"player.dat", kRoster}},
       nullptr},
      {"gtbull: a bulletin path that names a DOS device",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", testing_support::configuration("LPT1:")}, {"player.dat", kRoster}},
       nullptr},
      {"gtbull: the ANSI bulletin a directory",
       app::gtbull,
       {"cfg.txt"},
       kGame,
       [](FakeSeam& seam) { seam.add_directory(GameDirectory::path("bulletin.ans")); }},
      {"gtbull: the plain bulletin without a write bit",
       app::gtbull,
       {"cfg.txt"},
       kGame,
       [](FakeSeam& seam) { seam.add_file(GameDirectory::path("bulletin.txt"), "old", 0444); }},
      {"gtbull: the page in a folder that does not exist",
       app::gtbull,
       {"--html", "none/s.html", "cfg.txt"},
       kGame,
       nullptr},
      {"gtbull: the JSON a link that leads nowhere",
       app::gtbull,
       {"--html", "s.html", "--json", "s.json", "cfg.txt"},
       kGame,
       [](FakeSeam& seam) { seam.add_symbolic_link(GameDirectory::path("s.json"), "gone/s"); }},
      {"gtbull: the JSON over the roster",
       app::gtbull,
       {"--json", "player.dat", "cfg.txt"},
       kGame,
       nullptr},
      {"gtbull --history: a history line that is no history line",
       app::gtbull,
       {"--html", "s.html", "--history", "history.csv", "cfg.txt"},
       {{"cfg.txt", testing_support::kConfiguration},
        {"player.dat", kRoster},
        {"history.csv", "closed,leader,score,players\r\n2026-12-28T04:00:00+01:00,Ada,x,3\r\n"}},
       nullptr},
      {"gtbull --fame: the hall of fame in a folder that does not exist",
       app::gtbull,
       {"--history", "history.csv", "--fame", "none/fame.ans", "cfg.txt"},
       {{"cfg.txt", testing_support::kConfiguration},
        {"player.dat", kRoster},
        {"history.csv", "closed,leader,score,players\r\n"}},
       nullptr},
      {"gtbull: a new page in a folder that takes no new file",
       app::gtbull,
       {"--html", "ro/s.html", "cfg.txt"},
       kGame,
       [](FakeSeam& seam) { run_as_user_with_read_only_folder(seam, "/game/ro"); }},
      {"gtbull: a page that another user's link in a sticky folder leads to",
       app::gtbull,
       {"--html", "/tmp/s.html", "cfg.txt"},
       kGame,
       [](FakeSeam& seam) {
         // The user could write /game/mine.html directly, since the game directory is the user's
         // own. What sets this row apart is therefore the owner of the link, not the permissions
         // of the file that it leads to.
         seam.set_identity(kUser, kUser);
         seam.set_owner(GameDirectory::kPath, kUser, kUser);
         seam.add_symbolic_link("/tmp/s.html", "/game/mine.html");
         seam.set_owner("/tmp/s.html", kOther, kOther);
       }},
      {"gtbull as root: a bulletin folder of another user's, with a planted link",
       app::gtbull,
       {"cfg.txt"},
       {{"cfg.txt", testing_support::configuration("bull\\bulletin.ans")}, {"player.dat", kRoster}},
       [](FakeSeam& seam) {
         // The identity is left alone here, so the program starts as root. The configuration names
         // the file with a backslash, bull\bulletin.ans, and the entries are made under the name
         // with a slash.
         seam.add_directory(GameDirectory::path("bull"));
         seam.set_owner(GameDirectory::path("bull"), kNobody, kNobody);
         // The link and its folder both belong to kNobody, while the target lies under /root: a
         // run that followed the link as root would write where the link's owner could not.
         seam.add_symbolic_link(GameDirectory::path("bull/bulletin.ans"), "/root/secret");
         seam.set_owner(GameDirectory::path("bull/bulletin.ans"), kNobody, kNobody);
       }},
      {"gtbull as root: a game directory that everyone may write",
       app::gtbull,
       {"cfg.txt"},
       kGame,
       [](FakeSeam& seam) { seam.set_mode(GameDirectory::kPath, 01777); }},
      {"gtbull: another run holds the directory", app::gtbull, {"cfg.txt"}, kGame, nullptr, true},
      // maint: the data files, the archive folder and its files.
      {"maint: no hiscore.dat", app::maint, {}, {{"player.dat", kRoster}}, nullptr},
      {"maint: a roster shorter than its count",
       app::maint,
       {},
       {{"hiscore.dat", kHighScores}, {"player.dat", "3\r\nBob\r\nx\r\n40\r\n"}},
       nullptr},
      {"maint --archive: hiscore.dat without a write bit, after the copy and the line",
       app::maint,
       {"--archive", "arch"},
       kGame,
       [](FakeSeam& seam) {
         // The folder exists and takes files, so the copy and the history line go through and
         // hiscore.dat is the first to refuse. The run that writes has then already left files in
         // arch, whereas the dry run has to get past both steps without making them.
         seam.add_directory(GameDirectory::path("arch"));
         seam.set_mode(GameDirectory::path("hiscore.dat"), 0444);
       }},
      {"maint: player.dat a directory",
       app::maint,
       {},
       {{"hiscore.dat", kHighScores}},
       [](FakeSeam& seam) { seam.add_directory(GameDirectory::path("player.dat")); }},
      {"maint --archive: a folder that does not exist",
       app::maint,
       {"--archive", "arch"},
       kGame,
       nullptr},
      {"maint --archive: history.csv a directory",
       app::maint,
       {"--archive", "arch"},
       kGame,
       [](FakeSeam& seam) { seam.add_directory(GameDirectory::path("arch/history.csv")); }},
      {"maint --archive: a folder that takes no new file",
       app::maint,
       {"--archive", "ro"},
       kGame,
       [](FakeSeam& seam) { run_as_user_with_read_only_folder(seam, "/game/ro"); }},
      {"maint --archive as root: a folder that everyone may write",
       app::maint,
       {"--archive", "/game/pub"},
       kGame,
       [](FakeSeam& seam) { seam.add_directory(GameDirectory::path("pub"), 0777); }},
      {"maint: another run holds the directory", app::maint, {}, kGame, nullptr, true},
      // gtinit: its two files.
      {"gtinit: player.dat a directory",
       app::gtinit,
       {},
       {},
       [](FakeSeam& seam) { seam.add_directory(GameDirectory::path("player.dat")); }},
      {"gtinit: hiscore.dat without a write bit, after player.dat",
       app::gtinit,
       {},
       {},
       [](FakeSeam& seam) { seam.add_file(GameDirectory::path("hiscore.dat"), "old", 0444); }},
      {"gtinit: a game directory that takes no new file",
       app::gtinit,
       {},
       {},
       [](FakeSeam& seam) { run_as_user_with_read_only_folder(seam, GameDirectory::kPath); }},
      {"gtinit as root: a game directory that its group may write",
       app::gtinit,
       {},
       kGame,
       [](FakeSeam& seam) { seam.set_mode(GameDirectory::kPath, 0775); }},
      {"gtinit: another run holds the directory", app::gtinit, {}, kGame, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Indexed by the flag `dry`: runs[0] is the run that writes, runs[1] the dry run.
    ProgramRun runs[2];
    for (const bool dry : {false, true}) {
      // A new directory for each of the two, because a run that fails late may already have
      // written something, and the dry run would then start from another state.
      GameDirectory game(c.files);
      if (c.arrange != nullptr) c.arrange(game.seam);
      // Declared outside the condition so that the lock is held until the program has run, and
      // after `game` so that it is destroyed first, while the seam that it uses still exists.
      std::unique_ptr<host::PosixFiles> other_run;
      if (c.directory_held) {
        other_run = std::make_unique<host::PosixFiles>(game.seam);
        ASSERT_EQ(other_run->lock_working_directory(), host::HostError::kNone);
      }
      // Taken after the arrangement, so that what the row itself added or changed is part of the
      // state to be kept.
      const DirectoryFiles before = game.files();
      // The other run's lock went through this same seam. From here on the records hold the
      // program's own calls alone.
      game.seam.clear_records();
      std::vector<std::string> arguments = c.arguments;
      if (dry) arguments.insert(arguments.begin(), "--dry-run");

      runs[dry] = game.run(c.program(), arguments);

      // Only the dry run is held to this; the run that writes may change files before it meets its
      // failure.
      if (dry) {
        EXPECT_EQ(game.files(), before);
        // Comparing the files shows only how things ended. The records also show a change that was
        // undone again, such as a file made and then removed, and name the call that did it.
        for (const SeamRecord& r : game.seam.mutations()) {
          ADD_FAILURE() << host::seam_call_name(r.call) << " " << r.path << " changed something";
        }
      }
    }
    // Without this, a row whose arrangement had stopped causing a failure would no longer test
    // what its name says.
    EXPECT_NE(runs[0].status, 0) << "each row is a run that fails";
    EXPECT_EQ(runs[1].status, runs[0].status);
    // The output carries the location of the failing step and the error text its reason, so equal
    // texts mean the same step and the same cause, not just the same status.
    EXPECT_EQ(runs[1].output, runs[0].output);
    EXPECT_EQ(runs[1].error, runs[0].error);
  }
}

// What a dry run says the run would record, the run records, by the same clock: the leader, the
// archive copy's name with the first one taken, and the line of history.csv.
TEST(DryRun, MaintRecordsWhatItsDryRunSaid) {
  // Both runs use this one directory. That works only because the dry run leaves it alone: had it
  // made the copy, the second run would find the -2 name taken as well.
  GameDirectory game(kGame);
  game.seam.add_directory(GameDirectory::path("arch"));
  // This is the name that the clock's time, 2026-01-05 04:00:00, would give the copy. As it is
  // taken, the copy has to become player-20260105-040000-2.dat.
  game.write("arch/player-20260105-040000.dat", "an earlier copy\r\n");
  game.write("arch/history.csv", "closed,leader,score,players\r\n");

  const ProgramRun dry = game.run(app::maint(), {"--dry-run", "--archive", "arch"});

  EXPECT_EQ(dry.status, 0) << dry.error;
  EXPECT_EQ(dry.error, "");
  // The columns follow the header of history.csv: the time of closing, the leader, the score and
  // the number of players. From kRoster that is Ann, whose 70 beats Bob's 40, and 2 players. The
  // same string is checked in the dry run's text and in the file.
  const std::string line = "2026-01-05T04:00:00+01:00,Ann,70,2";
  EXPECT_EQ(dry.output,
            "maint --dry-run: no file was written. A run would:\n"
            "  create arch/player-20260105-040000-2.dat\n"
            "    the copy of player.dat\n"
            "  replace arch/history.csv\n"
            "    adding the line " +
                line +
                "\n"
                "  replace hiscore.dat (C:\\game\\HISCORE.DAT)\n"
                "    its second entry the period's leader: Ann, 70\n"
                "  replace player.dat (C:\\game\\PLAYER.DAT)\n"
                "A run can still fail where only writing fails: a full disk or quota, a disk "
                "error.\n");
  EXPECT_TRUE(game.seam.mutations().empty());

  const ProgramRun run = game.run(app::maint(), {"--archive", "arch"});

  // The checks below read what this run wrote, so the test stops here if it failed.
  ASSERT_EQ(run.status, 0) << run.error;
  // The copy holds the roster as it was before the run replaced player.dat.
  EXPECT_EQ(game.file("arch/player-20260105-040000-2.dat"), kRoster);
  EXPECT_EQ(game.file("arch/history.csv"), "closed,leader,score,players\r\n" + line + "\r\n");
  // Old's 10 has given way to Ann's 70, written with the blanks around it; the first entry is
  // untouched.
  EXPECT_EQ(game.file("hiscore.dat"), "Eve\r\n 900 \r\nAnn\r\n 70 \r\n");
}

// gtbull's dry run names the files that the run then writes, new or replaced, and the players
// that its bulletins show.
TEST(DryRun, GtbullNamesWhatTheRunWrites) {
  GameDirectory game(kGame);
  // One output exists beforehand and three do not, so the text must say "replace" once and
  // "create" three times.
  game.write("bulletin.ans", "old");
  const ProgramRun dry =
      game.run(app::gtbull(), {"--dry-run", "--html", "s.html", "--json", "s.json", "cfg.txt"});

  EXPECT_EQ(dry.status, 0) << dry.error;
  EXPECT_EQ(dry.output,
            "gtbull --dry-run: no file was written. A run would:\n"
            "  rank 2 players, the bulletins showing:\n"
            "     1  Ann                    70\n"
            "     2  Bob                    40\n"
            "  replace bulletin.ans (C:\\game\\BULLETIN.ANS)\n"
            "  create bulletin.txt (C:\\game\\BULLETIN.TXT)\n"
            "  create s.html\n"
            "  create s.json\n"
            "A run can still fail where only writing fails: a full disk or quota, a disk error.\n");
  // The whole directory is compared: the old bulletin keeps its bytes, and none of the three new
  // names has appeared.
  EXPECT_EQ(game.files(), (DirectoryFiles{{"bulletin.ans", "old"},
                                          {"cfg.txt", testing_support::kConfiguration},
                                          {"hiscore.dat", kHighScores},
                                          {"player.dat", kRoster}}));

  // The same words without --dry-run, in the same directory, so the names listed above can be
  // looked for as files.
  ASSERT_EQ(game.run(app::gtbull(), {"--html", "s.html", "--json", "s.json", "cfg.txt"}).status, 0);
  for (const char* name : {"bulletin.ans", "bulletin.txt", "s.html", "s.json"}) {
    // The text "<missing>" stands for a file that is not there.
    EXPECT_NE(game.file(name), "<missing>") << name;
  }
  EXPECT_NE(game.file("bulletin.txt").find("Ann"), std::string::npos);
}

// Only player.dat exists at the start, so one run shows both words: "replace" for it and "create"
// for hiscore.dat.
TEST(DryRun, GtinitNamesTheFilesItWouldCreateOrReplace) {
  GameDirectory game(DirectoryFiles{{"player.dat", kRoster}});
  const ProgramRun dry = game.run(app::gtinit(), {"--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.output,
            "gtinit --dry-run: no file was written. A run would:\n"
            "  replace player.dat (C:\\game\\PLAYER.DAT)\n"
            "  create hiscore.dat (C:\\game\\HISCORE.DAT)\n"
            "A run can still fail where only writing fails: a full disk or quota, a disk error.\n");
  EXPECT_EQ(game.files(), (DirectoryFiles{{"player.dat", kRoster}}));
}

}  // namespace
