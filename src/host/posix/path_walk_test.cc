// The walk on held directories: what root and every user may rely on as a path is followed, the
// directories held once and used as held, over the in-memory system.
#include "host/posix/path_walk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "fake/fake_seam.h"
#include "host/posix/root_trust.h"

namespace host {
namespace {

constexpr std::uint32_t kNobody = 65534;
constexpr std::uint32_t kUser = 1000;

// A root-only game directory /srv/gt and a few places around it that root must not rely on.
void add_places(FakeSeam& seam) {
  seam.add_directory("/srv/gt", 0755);
  seam.add_file("/srv/gt/player.dat", "roster");
  seam.add_file("/srv/gt/gtbull.cfg", "configuration");
  seam.add_directory("/srv/group", 0775);
  seam.add_file("/srv/group/bulletin.ans", "old");
  seam.add_directory("/srv/sticky", 01777);
  seam.add_directory("/srv/sticky-readonly", 01755);
  seam.add_directory("/home/nobody", 0755);
  seam.set_owner("/home/nobody", kNobody, kNobody);
  seam.add_directory("/root", 0700);
  seam.add_file("/root/secret.dat", "secret", 0600);
  // A root-only directory below a directory that everyone may write.
  seam.add_directory("/tmp/game", 0755);
  seam.add_file("/tmp/game/player.dat", "roster");
}

void add_link_of(FakeSeam& seam, const std::string& path, const std::string& target,
                 std::uint32_t owner) {
  seam.add_symbolic_link(path, target);
  seam.set_owner(path, owner, owner);
}

// What the walk of `path` says, links followed and the directory reached judged: nothing when
// the file may be used, the reason of a refusal otherwise; with `file_too`, the file is judged
// as a configuration is.
std::optional<std::string> distrust(PathWalk& walk, const std::string& path, bool file_too) {
  WalkedPath walked;
  WalkNote note;
  HostError error = walk.walk_native_path(path, &walked, &note);
  if (error == HostError::kNone) error = walk.follow(&walked, &note);
  if (error == HostError::kNone) error = walk.judge_holder(walked, &note);
  if (error == HostError::kUntrusted) return note.reason;
  if (error != HostError::kNone) return std::nullopt;  // left to the open
  if (file_too && walked.found && walked.status.type == FileType::kRegular) {
    if (const std::optional<std::string> fault = root_distrust(walked.status)) {
      return "it " + *fault;
    }
  }
  return std::nullopt;
}

struct RootCase {
  const char* what;
  void (*arrange)(FakeSeam& seam);
  const char* path;
  bool file_too;
  std::optional<std::string> distrust;
};

TEST(PathWalk, RootJudgesTheDirectoryThatHoldsTheFileAndEveryLinkOnTheWay) {
  const RootCase cases[] = {
      {"a file in a root-only directory", nullptr, "/srv/gt/player.dat", false, std::nullopt},
      {"a file still to be made there", nullptr, "/srv/gt/bulletin.ans", false, std::nullopt},
      {"the directory writable by its group", nullptr, "/srv/group/bulletin.ans", false,
       "its directory /srv/group is writable by group or others"},
      {"a sticky directory that everyone may write", nullptr, "/srv/sticky/bulletin.ans", false,
       "its directory /srv/sticky is writable by group or others"},
      {"a sticky directory that only root may write", nullptr, "/srv/sticky-readonly/x.ans", false,
       std::nullopt},
      {"the directory another user's", nullptr, "/home/nobody/bulletin.ans", false,
       "its directory /home/nobody belongs to user 65534, not root"},
      {"only the directory that holds the file counts, not those above it", nullptr,
       "/tmp/game/player.dat", false, std::nullopt},
      {"a link of another user's to root's file",
       [](FakeSeam& seam) { add_link_of(seam, "/srv/gt/player.dat", "/root/secret.dat", kNobody); },
       "/srv/gt/player.dat", false,
       "the symbolic link /srv/gt/player.dat belongs to user 65534, not root"},
      {"a link of root's is followed to the directory it leads to",
       [](FakeSeam& seam) { add_link_of(seam, "/srv/gt/bulletin.ans", "../sticky/b.ans", 0); },
       "/srv/gt/bulletin.ans", false, "its directory /srv/sticky is writable by group or others"},
      {"a link of root's into a root-only directory",
       [](FakeSeam& seam) { add_link_of(seam, "/srv/gt/bulletin.ans", "/root/bulletin.ans", 0); },
       "/srv/gt/bulletin.ans", false, std::nullopt},
      {"a link of another user's as a directory on the way",
       [](FakeSeam& seam) { add_link_of(seam, "/srv/gt/bull", "/root", kNobody); },
       "/srv/gt/bull/secret.dat", false,
       "the symbolic link /srv/gt/bull belongs to user 65534, not root"},
      {"a link of root's as a directory on the way, to another user's directory",
       [](FakeSeam& seam) { add_link_of(seam, "/srv/gt/bull", "/home/nobody", 0); },
       "/srv/gt/bull/bulletin.ans", false,
       "its directory /home/nobody belongs to user 65534, not root"},
      {"a hard link to root's file in another user's directory",
       [](FakeSeam& seam) { seam.add_hard_link("/root/secret.dat", "/home/nobody/s.html"); },
       "/home/nobody/s.html", false, "its directory /home/nobody belongs to user 65534, not root"},
      {"a configuration of root's", nullptr, "/srv/gt/gtbull.cfg", true, std::nullopt},
      {"a configuration of another user's",
       [](FakeSeam& seam) { seam.set_owner("/srv/gt/gtbull.cfg", kNobody, kNobody); },
       "/srv/gt/gtbull.cfg", true, "it belongs to user 65534, not root"},
      {"a configuration that others may write",
       [](FakeSeam& seam) { seam.set_mode("/srv/gt/gtbull.cfg", 0646); }, "/srv/gt/gtbull.cfg",
       true, "it is writable by group or others"},
      {"a data file that others may write is the game's business",
       [](FakeSeam& seam) { seam.set_mode("/srv/gt/player.dat", 0666); }, "/srv/gt/player.dat",
       false, std::nullopt},
      {"a path that leads nowhere is left to the open", nullptr, "/srv/none/player.dat", false,
       std::nullopt},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeam seam;
    add_places(seam);
    if (c.arrange != nullptr) c.arrange(seam);
    PathWalk walk(seam);
    EXPECT_EQ(distrust(walk, c.path, c.file_too), c.distrust);
    EXPECT_TRUE(seam.mutations().empty());
  }
}

// Every user, as Linux's protected_symlinks would: a link in a sticky directory that everyone may
// write is followed only when it is the directory owner's or the user's own.
TEST(PathWalk, EveryUserRefusesALinkThatAnotherPlantedInAStickyDirectory) {
  struct Case {
    const char* what;
    const char* directory;
    std::uint32_t directory_mode;
    std::uint32_t link_owner;
    bool refused;
  };
  const Case cases[] = {
      {"another user's link in a sticky directory everyone writes", "/pub", 01777, kNobody, true},
      {"the user's own link there", "/pub", 01777, kUser, false},
      {"the directory owner's link there", "/pub", 01777, 0, false},
      {"a directory that everyone writes, not sticky", "/pub", 0777, kNobody, false},
      {"a sticky directory that only its owner writes", "/pub", 01755, kNobody, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeam seam;
    seam.add_directory(c.directory, c.directory_mode);
    seam.add_file("/home/user/target.html", "old");
    add_link_of(seam, std::string(c.directory) + "/s.html", "/home/user/target.html", c.link_owner);
    seam.set_identity(kUser, kUser);
    PathWalk walk(seam);
    WalkedPath walked;
    WalkNote note;
    ASSERT_EQ(walk.walk_native_path(std::string(c.directory) + "/s.html", &walked, &note),
              HostError::kNone);
    const HostError followed = walk.follow(&walked, &note);
    EXPECT_EQ(followed, c.refused ? HostError::kUntrusted : HostError::kNone);
    if (c.refused) {
      EXPECT_EQ(note.reason,
                "the symbolic link /pub/s.html belongs to user 65534, who owns neither the "
                "sticky directory /pub that everyone may write nor this run");
    }
  }
}

// A directory is opened once for a run and used as it was held: renaming it, or putting a link
// to another directory in its place, sends nothing that follows elsewhere.
TEST(PathWalk, HoldsEachDirectoryOnceAndUsesItAsHeld) {
  FakeSeam seam;
  seam.add_directory("/srv/gt/sub/x", 0700);
  seam.add_directory("/srv/other", 0700);
  PathWalk walk(seam);
  WalkedPath first;
  WalkNote note;
  ASSERT_EQ(walk.walk_host_path("C:\\SRV\\GT\\SUB\\X\\BULLETIN.ANS", &first, &note),
            HostError::kNone);
  EXPECT_FALSE(first.found);
  EXPECT_EQ(first.path(), "/srv/gt/sub/x/BULLETIN.ANS");

  // Another swaps x for a link to another root-only directory.
  ASSERT_EQ(seam.rename(kWorkingDirectory, "/srv/gt/sub/x", kWorkingDirectory, "/srv/gt/sub/y"), 0);
  seam.add_symbolic_link("/srv/gt/sub/x", "/srv/other");
  seam.clear_records();
  WalkedPath second;
  ASSERT_EQ(walk.walk_host_path("C:\\SRV\\GT\\SUB\\X\\BULLETIN.TXT", &second, &note),
            HostError::kNone);
  EXPECT_EQ(second.directory, first.directory);
  // The second walk looked up its last component in the held directory and nothing else.
  for (const SeamRecord& record : seam.records()) {
    EXPECT_EQ(record.directory, first.directory->fd) << seam_call_name(record.call);
    EXPECT_EQ(record.given.find('/'), std::string::npos) << record.given;
  }
  int fd = -1;
  ASSERT_EQ(seam.open(second.directory->fd, "made", kOpenWrite | kOpenCreate, 0600, &fd), 0);
  seam.close(fd);
  EXPECT_TRUE(seam.exists("/srv/gt/sub/y/made"));
  EXPECT_FALSE(seam.exists("/srv/other/made"));
}

// ".." steps out of the directory held, not out of the text of the path.
TEST(PathWalk, StepsOutOfTheDirectoryItHolds) {
  FakeSeam seam;
  seam.add_file("/srv/real/data.dat", "data");
  seam.add_directory("/srv/real/sub");
  seam.add_symbolic_link("/srv/link", "real/sub");
  PathWalk walk(seam);
  WalkedPath walked;
  WalkNote note;
  ASSERT_EQ(walk.walk_native_path("/srv/link/../data.dat", &walked, &note), HostError::kNone);
  EXPECT_TRUE(walked.found);
  EXPECT_EQ(walked.path(), "/srv/real/data.dat");
  ASSERT_EQ(walk.walk_native_path("/srv/none/x", &walked, &note), HostError::kPathNotFound);
}

TEST(RootTrust, JudgesOwnerAndModeAlone) {
  FileStatus status;
  status.owner = 0;
  status.mode = 0755;
  EXPECT_EQ(root_distrust(status), std::nullopt);
  status.mode = 01777;
  EXPECT_EQ(root_distrust(status), "is writable by group or others");
  status.mode = 0775;
  EXPECT_EQ(root_distrust(status), "is writable by group or others");
  status.mode = 0755;
  status.owner = kNobody;
  EXPECT_EQ(root_distrust(status), "belongs to user 65534, not root");
}

}  // namespace
}  // namespace host
