/*
 * Checks the reasons for which a run as root declines to rely on a file or directory, on an
 * in-memory file system so that the test needs no root. One shared set of places is built first; a
 * table row may then change an owner, a mode or a link before distrust_of_file is asked and its
 * exact sentence compared. The judgement may only look, so the fake must show no mutation
 * afterwards. A second test puts directories themselves to distrust_of_directory, the last time
 * with a failing call underneath.
 */
#include "host/root_trust.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "host/testing/seam_fake.h"

namespace host {
namespace {

// The expected sentences spell this number out as user 65534, so the two change together.
constexpr std::uint32_t kNobody = 65534;

// A root-only game directory /srv/gt and a few places around it that root must not rely on.
void add_places(FakeSeam& seam) {
  // Entries belong to root until set_owner says otherwise; the rows that expect no reason depend
  // on it.
  seam.add_directory("/srv/gt", 0755);
  seam.add_file("/srv/gt/player.dat", "roster");
  seam.add_file("/srv/gt/gtbull.cfg", "configuration");
  seam.add_directory("/srv/group", 0775);
  seam.add_file("/srv/group/bulletin.ans", "old");
  // The sticky bit decides nothing: 01777 has the write bits 022 and is distrusted, 01755 has
  // neither and is not.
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

// Gives the link itself, not what it leads to, to `owner`. One row does so at /srv/gt/player.dat,
// where add_places has already put a file, so the link must take that name over.
void add_link_of(FakeSeam& seam, const std::string& path, const std::string& target,
                 std::uint32_t owner) {
  seam.add_symbolic_link(path, target);
  seam.set_owner(path, owner, owner);
}

// `arrange` is null when the places serve as they stand; as a plain function pointer it takes only
// lambdas without captures. An empty `distrust` expects no reason.
struct Case {
  const char* what;
  void (*arrange)(FakeSeam& seam);
  const char* path;
  bool file_too;
  std::optional<std::string> distrust;
};

// A relative target is resolved from the link's own directory: ../sticky/b.ans in /srv/gt leads to
// /srv/sticky/b.ans, so the reason names /srv/sticky.
TEST(RootTrust, JudgesTheDirectoryThatHoldsTheFileAndEveryLinkOnTheWay) {
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeam seam;
    add_places(seam);
    if (c.arrange != nullptr) c.arrange(seam);
    EXPECT_EQ(distrust_of_file(seam, c.path, c.file_too), c.distrust);
    // What add_places and `arrange` set up does not count as a mutation; only the judgement could
    // add one.
    EXPECT_TRUE(seam.mutations().empty());
  }
}

TEST(RootTrust, JudgesADirectoryItself) {
  FakeSeam seam;
  add_places(seam);
  EXPECT_EQ(distrust_of_directory(seam, "/srv/gt"), std::nullopt);
  EXPECT_EQ(distrust_of_directory(seam, "/srv/sticky"), "it is writable by group or others");
  EXPECT_EQ(distrust_of_directory(seam, "/srv/group"), "it is writable by group or others");
  EXPECT_EQ(distrust_of_directory(seam, "/home/nobody"), "it belongs to user 65534, not root");
  // The count starts here, after four judgements have made their calls. Unlike distrust_of_file,
  // which leaves a path it cannot follow to the next open, this function reports the failure as a
  // reason.
  seam.fail_nth_call(1, EIO);
  EXPECT_EQ(distrust_of_directory(seam, "/srv/gt"), "it cannot be looked at");
}

}  // namespace
}  // namespace host
