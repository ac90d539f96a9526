// Game directories that another user or a full system has prepared, as whole runs over the
// in-memory system: a run writes its files crash-safely or ends with the error that the row
// names, every file it did not write stays byte for byte as it was, and no open waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/program_descriptions.h"
#include "fake/fake_seam.h"
#include "host/posix/replacement.h"
#include "support/configuration.h"
#include "support/game_directory.h"

namespace {

using host::FakeSeam;
using host::SeamCall;
using host::SeamRecord;
using testing_support::DirectoryFiles;
using testing_support::GameDirectory;

using testing_support::kConfiguration;
// Runs maint, gtbull and gtinit over a fake system whose files, owners and failing calls are
// arranged beforehand. The first test walks a table in which a row gives an arrangement, an exit
// status and the files that must be new; the second fails one metadata call at a time with each
// error. The last two are about root: when it switches to the directory's owner, and what it
// refuses when it stays root. Where rewritten text is checked, the expected bytes come from a
// second run over an undisturbed directory.
constexpr char kRoster[] = "2\r\nBob\r\nx\r\n40\r\nAnn\r\nx\r\n70\r\n";
constexpr char kOutside[] = "/outside/victim";

const DirectoryFiles kGame = {{"cfg.txt", kConfiguration},
                              {"player.dat", kRoster},
                              {"hiscore.dat", "Eve\r\n 900 \r\nOld\r\n 10 \r\n"},
                              {"bulletin.ans", "old ansi\r\n"},
                              {"bulletin.txt", "old plain\r\n"}};

using Planted = std::set<std::string>;

// Random numbers 0, 1, 2, ...: the temporary names that a run tries are known in advance.
void count_up(FakeSeam& seam) {
  // The counter lives in the lambda, so each seam starts again at 0. A shared counter would carry
  // on from the row before, and the run would miss the planted names.
  seam.set_random_source([next = std::uint64_t{0}]() mutable { return next++; });
}

// The first `count` names that count_up gives, planted: by turns a file whose writer still holds
// its lock, and a symbolic link to a file outside the game.
Planted plant_names(FakeSeam& seam, int count) {
  count_up(seam);
  Planted planted;
  for (int i = 0; i < count; ++i) {
    const std::string name = host::replacement_name(static_cast<std::uint64_t>(i));
    const std::string path = GameDirectory::path(name);
    // Even numbers become locked files and odd ones links, so a count of 128 plants 64 of each.
    if (i % 2 == 0) {
      seam.add_file(path, "planted");
      int fd = -1;
      // The descriptor stays open after this function returns, because the lock is held through it
      // and is what tells a live writer's file from a dead one's.
      seam.open(host::kWorkingDirectory, path, host::kOpenRead, 0, &fd);
      seam.lock(fd);
    } else {
      seam.add_symbolic_link(path, kOutside);
    }
    planted.insert(name);
  }
  return planted;
}

// Adds a rule that fails the calls of one kind. With flags 0 it matches every such call; otherwise
// a call matches if it has at least one of the given bits, so kOpenUnnamed leaves the ordinary
// opens of the game's files working.
void fail_calls(FakeSeam& seam, SeamCall call, unsigned flags, int error) {
  // Captured by value, since the seam keeps the rule after this function has returned.
  seam.add_failure_rule([=](const SeamRecord& r) {
    return r.call == call && (flags == 0 || (r.flags & flags) != 0) ? error : 0;
  });
}

// One arrangement and its outcome. The names that arrange returns must still be there after the
// run, and a null arrange plants none.
struct Row {
  const char* what;
  const app::ProgramInfo& (*program)();
  Planted (*arrange)(FakeSeam& seam);
  int status;
  std::set<std::string> written;  // the files that are new afterwards; the others are as they were
  const char* fifo = nullptr;     // a FIFO that nobody has open takes this file's place
};

const std::set<std::string> kMaintFiles = {"hiscore.dat", "player.dat"};
const std::set<std::string> kBulletins = {"bulletin.ans", "bulletin.txt"};

const Row kRows[] = {
    {"128 temporary names taken by live files and symbolic links", app::maint,
     [](FakeSeam& seam) { return plant_names(seam, 128); }, 0, kMaintFiles},
    {"the same where temporary files are named from the start", app::gtbull,
     [](FakeSeam& seam) {
       // Without unnamed files the temporary file needs its name when it is created, so the run
       // meets the planted names then and not when the finished file is to be named.
       seam.set_unnamed_files(false);
       return plant_names(seam, 128);
     },
     0, kBulletins},
    {"temporary files of dead writers", app::maint,
     [](FakeSeam& seam) {
       // The dead files have the numbers 1000 to 1063, far from the low ones that the run draws,
       // so it does not come upon them by collision. They hold no lock, and the empty set returned
       // below demands that the run has removed them.
       count_up(seam);
       for (int i = 0; i < 64; ++i) {
         seam.add_file(
             GameDirectory::path(host::replacement_name(static_cast<std::uint64_t>(1000 + i))),
             "dead");
       }
       return Planted{};
     },
     0, kMaintFiles},
    {"every name taken, for ever",
     app::maint,
     [](FakeSeam& seam) {
       seam.set_unnamed_files(false);
       // A source stuck at 7 proposes the same name at each try and meets the link each time, so
       // the run has to give up with 67 instead of trying for ever.
       seam.set_random_source([] { return std::uint64_t{7}; });
       seam.add_symbolic_link(GameDirectory::path(host::replacement_name(7)), kOutside);
       return Planted{host::replacement_name(7)};
     },
     67,
     {}},
    {"every name taken, for ever, when the unnamed file is to be named",
     app::gtbull,
     [](FakeSeam& seam) {
       seam.set_random_source([] { return std::uint64_t{7}; });
       seam.add_symbolic_link(GameDirectory::path(host::replacement_name(7)), kOutside);
       return Planted{host::replacement_name(7)};
     },
     75,
     {}},
    {"no free inode",
     app::maint,
     [](FakeSeam& seam) {
       // Only the open of the unnamed temporary file fails, so the run can still read its input. A
       // lack of room must end it with 61 and not lead to a write in place.
       fail_calls(seam, SeamCall::kOpen, host::kOpenUnnamed, ENOSPC);
       return Planted{};
     },
     61,
     {}},
    {"no free inode where temporary files are named",
     app::gtbull,
     [](FakeSeam& seam) {
       seam.set_unnamed_files(false);
       fail_calls(seam, SeamCall::kOpen, host::kOpenCreate, ENOSPC);
       return Planted{};
     },
     61,
     {}},
#ifdef EDQUOT
    {"the user's quota reached",
     app::maint,
     [](FakeSeam& seam) {
       fail_calls(seam, SeamCall::kOpen, host::kOpenUnnamed, EDQUOT);
       return Planted{};
     },
     61,
     {}},
#endif
    {"no free handle for the temporary file",
     app::gtbull,
     [](FakeSeam& seam) {
       fail_calls(seam, SeamCall::kOpen, host::kOpenUnnamed, EMFILE);
       return Planted{};
     },
     67,
     {}},
    {"an extended attribute that cannot be copied: written in place", app::maint,
     [](FakeSeam& seam) {
       // Without an attribute on hiscore.dat there would be nothing to copy and no kSetAttribute
       // call to fail. The attribute must still be there afterwards, which a write in place
       // ensures by keeping the old file.
       seam.add_attribute(GameDirectory::path("hiscore.dat"), "security.label", "game_t");
       fail_calls(seam, SeamCall::kSetAttribute, 0, EPERM);
       return Planted{};
     },
     0, kMaintFiles},
    {"a full disk under the in-place write of a longer bulletin: its old text whole",
     app::gtbull,
     [](FakeSeam& seam) {
       fail_calls(seam, SeamCall::kFchown, 0, EPERM);  // so the bulletins are written in place
       std::uint64_t used = std::string("outside").size();
       for (const auto& [name, bytes] : kGame) used += bytes.size();
       // The capacity equals the bytes already stored, the game's files and the 7 of the outside
       // file, so nothing is free. The old bulletin stays whole only if the room for the longer
       // one is reserved before any old byte is overwritten.
       seam.set_disk_capacity(used);
       return Planted{};
     },
     61,
     {}},
    {"an append-only game directory: written in place, no temporary file made", app::maint,
     [](FakeSeam& seam) {
       // Entries of an append-only directory cannot be renamed or removed, so a temporary file
       // made here could neither take the old file's place nor be cleared away.
       seam.set_append_only(GameDirectory::kPath, true);
       return Planted{};
     },
     0, kMaintFiles},
    {"player.dat a link to a device that reads zeros without end",
     app::maint,
     [](FakeSeam& seam) {
       seam.add_symbolic_link(GameDirectory::path("player.dat"), "/dev/full");
       return Planted{};
     },
     75,
     {}},
    {"player.dat a link to a terminal, whose read would wait",
     app::gtbull,
     [](FakeSeam& seam) {
       seam.add_symbolic_link(GameDirectory::path("player.dat"), "/dev/tty");
       return Planted{};
     },
     75,
     {}},
    {"the configuration file a link to a device",
     app::gtbull,
     [](FakeSeam& seam) {
       seam.add_symbolic_link(GameDirectory::path("cfg.txt"), "/dev/full");
       return Planted{};
     },
     75,
     {}},
    {"hiscore.dat a FIFO", app::maint, nullptr, 75, {}, "hiscore.dat"},
    {"player.dat a FIFO, for maint", app::maint, nullptr, 75, {}, "player.dat"},
    {"player.dat a FIFO, for gtbull", app::gtbull, nullptr, 75, {}, "player.dat"},
    {"the configuration file a FIFO", app::gtbull, nullptr, 75, {}, "cfg.txt"},
    {"the ANSI bulletin a FIFO", app::gtbull, nullptr, 75, {}, "bulletin.ans"},
    {"the plain bulletin a FIFO", app::gtbull, nullptr, 75, {"bulletin.ans"}, "bulletin.txt"},
};

std::set<std::string> temporary_names(const GameDirectory& game) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : game.files()) {
    if (host::is_replacement_name(name)) names.insert(name);
  }
  return names;
}

TEST(HostileDirectory, EachRunWritesCrashSafelyOrEndsWithItsError) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::string> arguments = row.program == app::gtbull
                                                   ? std::vector<std::string>{"cfg.txt"}
                                                   : std::vector<std::string>{};
    // The reference run has the same files and arguments but no arrangement. What it leaves is the
    // expected text for the names in the row's written set.
    GameDirectory clean(kGame);
    ASSERT_EQ(clean.run(row.program(), arguments).status, 0);

    GameDirectory game(kGame);
    // Present in every row, so that a write through a planted link would show as a change to this
    // file.
    game.seam.add_file(kOutside, "outside");
    const Planted planted = row.arrange ? row.arrange(game.seam) : Planted{};
    if (row.fifo != nullptr) game.seam.add_fifo(GameDirectory::path(row.fifo));
    // Taken after the arrangement, so it includes the planted files and serves as the expected
    // state of whatever the run must not write.
    const DirectoryFiles before = game.files();
    std::map<std::string, std::map<std::string, std::string>> attributes;
    for (const auto& [name, bytes] : before)
      attributes[name] = game.seam.attributes(game.path(name));
    // plant_names leaves its locked files open, so the run is held to the count before it and not
    // to zero.
    const std::size_t descriptors = game.seam.open_descriptors();

    EXPECT_EQ(game.run(row.program(), arguments).status, row.status);

    EXPECT_FALSE(game.seam.waited_forever());
    // No device is opened for reading: it may act on the open or give bytes without end.
    for (const SeamRecord& r : game.seam.records()) {
      EXPECT_FALSE(r.call == SeamCall::kOpen && r.path.starts_with("/dev/")) << r.path;
    }
    EXPECT_EQ(game.seam.open_descriptors(), descriptors);
    // Equality checks both directions: a live writer's file or a planted link must survive, and
    // the run must leave no temporary file of its own, even when it ends with an error.
    EXPECT_EQ(temporary_names(game), planted);
    EXPECT_EQ(game.seam.contents(kOutside), "outside");
    const DirectoryFiles after = game.files();
    for (const auto& [name, bytes] : before) {
      if (host::is_replacement_name(name)) {
        // A temporary name may be gone, as those of dead writers are, but one that is still there
        // must have its old bytes.
        if (after.count(name) != 0) {
          EXPECT_EQ(after.at(name), bytes) << name;
        }
        continue;
      }
      // A failed run can still have new files: with the plain bulletin a FIFO, bulletin.ans is
      // written first and must match the clean run although the status is 75.
      const std::string expected = row.written.count(name) != 0 ? clean.file(name) : bytes;
      EXPECT_EQ(game.files_without_temporaries().at(name), expected) << name;
      // Compared for rewritten files too, since a replacement is a new file and has the old
      // attributes only if they were copied.
      EXPECT_EQ(game.seam.attributes(game.path(name)), attributes[name]) << name;
    }
  }
}

// Each step that gives a replacement's temporary file the old file's owner, attributes and mode,
// failing with each error: only a refusal for lack of permission (and an attribute that the file
// system will not set) writes the files in place; any other failure ends the run with its error
// number and leaves both files, attributes included, as they were; an interrupted call is made
// again and the files are replaced.
TEST(HostileDirectory, EachStepOfTheTemporaryFileFailingWithEachError) {
  // Text and inode together tell the outcomes apart: kInPlace is new text under the old inode,
  // kReplaced new text under a new inode, and kOld the old text under the old inode.
  enum class Outcome { kInPlace, kReplaced, kOld };
  struct Error {
    int error;
    int status;  // when the files stay old
  };
  // The status counts only where the outcome is kOld. EPERM and EINTR never lead there, so their 0
  // is not used.
  const Error errors[] = {{EPERM, 0},   {ENOTSUP, 75}, {EIO, 57}, {ENOSPC, 61},
#ifdef EDQUOT
                          {EDQUOT, 61},
#endif
                          {EINTR, 0}};
  const SeamCall steps[] = {SeamCall::kFchown, SeamCall::kListAttributes, SeamCall::kGetAttribute,
                            SeamCall::kSetAttribute, SeamCall::kFchmod};
  GameDirectory clean(kGame);
  ASSERT_EQ(clean.run(app::maint()).status, 0);
  for (const SeamCall step : steps) {
    for (const Error& e : errors) {
      SCOPED_TRACE(std::string(host::seam_call_name(step)) + " failing with errno " +
                   std::to_string(e.error));
      Outcome expected = Outcome::kOld;
      // ENOTSUP depends on the step: setting an attribute falls back to writing in place, listing
      // them still replaces the file, and the other three steps end the run with 75.
      if (e.error == EPERM || (e.error == ENOTSUP && step == SeamCall::kSetAttribute)) {
        expected = Outcome::kInPlace;
      } else if (e.error == EINTR || (e.error == ENOTSUP && step == SeamCall::kListAttributes)) {
        expected = Outcome::kReplaced;  // a file system without attributes has none to copy
      }
      GameDirectory game(kGame);
      std::map<std::string, host::FileStatus> before;
      for (const std::string& name : kMaintFiles) {
        // Gives both files something to copy; without it the steps that get and set an attribute
        // would have no call to fail.
        game.seam.add_attribute(game.path(name), "user.origin", "game");
        before[name] = *game.seam.status(game.path(name));
      }
      fail_calls(game.seam, step, 0, e.error);
      EXPECT_EQ(game.run(app::maint()).status, expected == Outcome::kOld ? e.status : 0);
      EXPECT_EQ(game.temporaries(), 0u);
      for (const std::string& name : kMaintFiles) {
        const host::FileStatus after = *game.seam.status(game.path(name));
        EXPECT_EQ(game.file(name), expected == Outcome::kOld ? kGame.at(name) : clean.file(name))
            << name;
        EXPECT_EQ(after.inode == before[name].inode, expected != Outcome::kReplaced) << name;
        // Leaves out one combination, ENOTSUP when listing, where the file is replaced without its
        // attributes. Otherwise the attribute must be there, either because the old file was kept
        // or because the interrupted call was repeated.
        if (expected != Outcome::kReplaced || e.error == EINTR) {
          EXPECT_EQ(game.seam.attributes(game.path(name)).count("user.origin"), 1u) << name;
        }
      }
    }
  }
}

// Root runs as the owner of the game directory, switching before it touches any file.
TEST(HostileDirectory, RootRunsAsTheGameDirectorysOwner) {
  struct Identity {
    std::uint32_t user;
    std::uint32_t group;
  };
  struct Case {
    const char* what;
    std::uint32_t started_as;  // the user that starts the run
    std::uint32_t directory_owner;
    bool user_known;
    bool switch_refused;
    int status;
    Identity files_owned_by;
    std::vector<std::uint32_t> groups;  // of the run after the switch
  };
  // The database gives user 1000 the group 100, while the directory's group is 50. The group of
  // the new files therefore shows which source the run used: 100 for a known user, 50 for an
  // unknown one.
  const Case cases[] = {
      {"root in the game user's directory", 0, 1000, true, false, 0, {1000, 100}, {100, 20}},
      {"a user that the database does not know keeps the directory's group",
       0,
       1000,
       false,
       false,
       0,
       {1000, 50},
       {}},
      {"root in its own directory stays root", 0, 0, true, false, 0, {0, 0}, {}},
      {"another user stays who it is", 500, 1000, true, false, 0, {500, 5}, {}},
      {"a refused switch ends the run before any file", 0, 1000, true, true, 70, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory game;
    game.seam.set_owner(GameDirectory::kPath, c.directory_owner, 50);
    game.seam.set_identity(c.started_as, c.started_as == 0 ? 0 : 5);
    if (c.user_known) game.seam.add_user(1000, 100, {100, 20});
    if (c.switch_refused) fail_calls(game.seam, SeamCall::kSwitchIdentity, 0, EPERM);

    const testing_support::ProgramRun run = game.run(app::gtinit());
    EXPECT_EQ(run.status, c.status);

    const std::vector<SeamRecord>& records = game.seam.records();
    const auto switched = std::find_if(records.begin(), records.end(), [](const SeamRecord& r) {
      return r.call == SeamCall::kSwitchIdentity;
    });
    const bool due = c.started_as == 0 && c.directory_owner != 0;
    // Stops the test on a mismatch, because the loop below takes the switch as its end and would
    // otherwise run through all the records.
    ASSERT_EQ(switched != records.end(), due);
    // Up to the switch only looking at paths and asking for the user's groups is allowed, as
    // anything else would still be done with root's rights.
    for (auto r = records.begin(); r != switched && due; ++r) {
      EXPECT_TRUE(r->call == SeamCall::kLstat || r->call == SeamCall::kUserGroups)
          << host::seam_call_name(r->call) << " " << r->path << " before the switch";
    }
    // After a refused switch the run must not carry on as root, so the directory has to stay empty
    // and there are no owners to check.
    if (c.status != 0) {
      EXPECT_EQ(run.output, "\r\nPermission denied in module GTINIT   at address 0000:0000\r\n");
      EXPECT_TRUE(game.files().empty());
      continue;
    }
    EXPECT_EQ(game.seam.groups(), c.groups);
    for (const char* name : {"player.dat", "hiscore.dat"}) {
      const host::FileStatus status = *game.seam.status(GameDirectory::path(name));
      EXPECT_EQ(status.owner, c.files_owned_by.user) << name;
      EXPECT_EQ(status.group, c.files_owned_by.group) << name;
    }
  }
}

// The expected messages below spell this number out as user 65534, so the two must change
// together.
constexpr std::uint32_t kNobody = 65534;
constexpr char kRootsFile[] = "/root/target.ans";

// Root that stays root, in a game directory of root's own, reads and writes only where no one but
// root could have put what it meets, and says on standard error what it refused.
TEST(HostileDirectory, RootRefusesWhatAnotherUserCouldHaveSetUp) {
  // One setup and what root makes of it. The error is compared with the whole of standard error,
  // so an empty one demands silence, and an empty written set also means that the run may change
  // nothing at all.
  struct Case {
    const char* what;
    const app::ProgramInfo& (*program)();
    void (*arrange)(FakeSeam& seam);
    int status;
    const char* report;  // the fatal report's location; "" for none
    const char* error;   // the line on standard error
    std::set<std::string> written;
  };
  const Case cases[] = {
      {"a game directory that everyone may write, sticky",
       app::gtbull,
       [](FakeSeam& seam) { seam.set_mode(GameDirectory::kPath, 01777); },
       70,
       "0000:0000",
       "gtbull: refusing the game directory /game as root: it is writable by group or others\n",
       {}},
      {"a game directory that its group may write",
       app::maint,
       [](FakeSeam& seam) { seam.set_mode(GameDirectory::kPath, 0775); },
       70,
       "0000:0000",
       "maint: refusing the game directory /game as root: it is writable by group or others\n",
       {}},
      {"a game directory of another user's: root becomes that user",
       app::gtinit,
       [](FakeSeam& seam) {
         // The directory is writable by its group, as in the refused row before, but the run
         // becomes its owner first and so is no longer root when it works there.
         seam.set_owner(GameDirectory::kPath, kNobody, kNobody);
         seam.set_mode(GameDirectory::kPath, 0775);
       },
       0,
       "",
       "",
       {"player.dat", "hiscore.dat"}},
      {"a bulletin directory of nobody's, with a link to root's file planted in it",
       app::gtbull,
       [](FakeSeam& seam) {
         seam.add_directory(GameDirectory::path("bull"));
         seam.set_owner(GameDirectory::path("bull"), kNobody, kNobody);
         seam.add_symbolic_link(GameDirectory::path("bull/bulletin.ans"), kRootsFile);
         seam.set_owner(GameDirectory::path("bull/bulletin.ans"), kNobody, kNobody);
         seam.add_file(GameDirectory::path("cfg.txt"),
                       "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbull\\bulletin.ans\r\n"
                       "bulletin.txt\r\n");
       },
       70,
       "0042:0000",
       "gtbull: refusing 'bull\\bulletin.ans' (/game/bull/bulletin.ans) as root: the symbolic "
       "link /game/bull/bulletin.ans belongs to user 65534, not root\n",
       {}},
      {"a plain bulletin in a directory that everyone may write: refused before the ANSI one is "
       "written",
       app::gtbull,
       [](FakeSeam& seam) {
         // Only the plain bulletin goes to /tmp. The empty written set requires both output paths
         // to be checked before the first write; otherwise bulletin.ans would already be new when
         // the run is refused.
         seam.add_file(GameDirectory::path("cfg.txt"),
                       "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\nbulletin.ans\r\n"
                       "C:\\TMP\\BULLETIN.TXT\r\n");
       },
       70,
       "0043:0000",
       "gtbull: refusing 'C:\\TMP\\BULLETIN.TXT' (/tmp/BULLETIN.TXT) as root: its directory "
       "/tmp is writable by group or others\n",
       {}},
      {"a configuration of nobody's",
       app::gtbull,
       [](FakeSeam& seam) { seam.set_owner(GameDirectory::path("cfg.txt"), kNobody, kNobody); },
       70,
       "0041:0001",
       "gtbull: refusing 'cfg.txt' (/game/cfg.txt) as root: it belongs to user 65534, not root\n",
       {}},
      {"a root-only game directory and configuration",
       app::gtbull,
       nullptr,
       0,
       "",
       "",
       {"bulletin.ans", "bulletin.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> arguments =
        c.program == app::gtbull ? std::vector<std::string>{"cfg.txt"} : std::vector<std::string>{};
    GameDirectory game(kGame);
    game.seam.add_file(kRootsFile, "root's own", 0600);
    if (c.arrange != nullptr) c.arrange(game.seam);
    GameDirectory clean(kGame);
    ASSERT_EQ(clean.run(c.program(), arguments).status, 0);
    const DirectoryFiles before = game.files();

    const testing_support::ProgramRun run = game.run(c.program(), arguments);

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(game.seam.standard_error(), c.error);
    // Only the start and the end are compared, because the module name between them depends on the
    // program.
    if (*c.report != '\0') {
      EXPECT_TRUE(run.output.starts_with("\r\nPermission denied in module "));
      EXPECT_TRUE(run.output.ends_with(std::string(" at address ") + c.report + "\r\n"))
          << run.output;
    }
    EXPECT_EQ(game.seam.contents(kRootsFile), "root's own");
    EXPECT_FALSE(game.seam.exists("/tmp/BULLETIN.TXT"));
    for (const auto& [name, bytes] : before) {
      if (game.seam.status(GameDirectory::path(name))->type != host::FileType::kRegular) continue;
      EXPECT_EQ(game.file(name), c.written.count(name) != 0 ? clean.file(name) : bytes) << name;
    }
    // Equal contents would not show a temporary file that was made and removed again, so a refused
    // run is also held to having made no changing call.
    if (c.written.empty()) {
      for (const SeamRecord& r : game.seam.mutations()) {
        ADD_FAILURE() << host::seam_call_name(r.call) << " " << r.path << " changed something";
      }
    }
  }
}

}  // namespace
