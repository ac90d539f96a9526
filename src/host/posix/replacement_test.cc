// Crash-safe replacement through the host file services over the in-memory system: the old file
// kept until the close, its owner, mode and attributes taken, each step failed in turn.
#include "host/posix/replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/files_over_fake.h"

namespace host {
namespace {

using testing_support::bytes_of;

// Each test gets fresh seam_ and files_ from the base, so no file or call record carries over from
// another test.
class ReplacementTest : public testing_support::FilesOverFake {};

TEST_F(ReplacementTest, KeepsOldContentsUntilCloseAndOwnerGroupMode) {
  seam_.add_file("/game/player.dat", "old contents", 06751);
  seam_.set_owner("/game/player.dat", 1000, 100);
  // The value holds NUL bytes, so its length is given: built from the literal alone, the string
  // would end after its first byte.
  const std::map<std::string, std::string> attributes = {
      {"system.posix_acl_access", std::string("\x02\0\0\0", 4)}, {"user.origin", "game"}};
  for (const auto& [name, value] : attributes) seam_.add_attribute("/game/player.dat", name, value);
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
  std::size_t stored = 0;
  const std::vector<std::uint8_t> data = bytes_of("new");
  // A write of no bytes, from a null pointer, must succeed too and leave the old file as it was.
  ASSERT_EQ(files_.write(handle, nullptr, 0, &stored), HostError::kNone);
  ASSERT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  // Checked before the close, while the new bytes are already written: a reader of the path must
  // not see them yet.
  EXPECT_EQ(seam_.contents("/game/player.dat"), "old contents");
  ASSERT_EQ(files_.close(handle), HostError::kNone);

  EXPECT_EQ(seam_.contents("/game/player.dat"), "new");
  const FileStatus status = *seam_.status("/game/player.dat");
  EXPECT_EQ(status.mode, 06751u);  // set-id bits survive the change of owner
  EXPECT_EQ(status.owner, 1000u);
  EXPECT_EQ(status.group, 100u);
  EXPECT_EQ(seam_.attributes("/game/player.dat"), attributes);
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"player.dat"});

  // The temporary file was synced before the rename, the directory after it.
  const auto& records = seam_.records();
  const auto call = [&](SeamCall wanted) {
    return std::find_if(records.begin(), records.end(),
                        [&](const SeamRecord& r) { return r.call == wanted; });
  };
  const auto write = call(SeamCall::kWrite);
  const auto rename = call(SeamCall::kRename);
  ASSERT_NE(rename, records.end());
  // Also guards the dereference of `write` below: had no write been recorded, it would equal the
  // end, which lies past `rename`.
  ASSERT_LT(write, rename);
  // The descriptor must be the one written to, as syncing another file proves nothing. Without
  // this sync a crash could leave the new name on data that never reached the disk.
  EXPECT_TRUE(std::any_of(write, rename, [&](const SeamRecord& r) {
    return r.call == SeamCall::kFsync && r.fd == write->fd;
  }));
  // The rename changes the directory, so it lasts through a crash only once the directory itself
  // is synced.
  EXPECT_TRUE(std::any_of(rename, records.end(), [](const SeamRecord& r) {
    return r.call == SeamCall::kFsync && r.path == "/game";
  }));
}

// The temporary file is locked before anything else, and has the old owner before the old mode
// (a change of owner clears set-id bits). Unnamed, it gets a name only just before the rename;
// named, it is created exclusively and never through a symbolic link.
TEST_F(ReplacementTest, TemporaryIsLockedAndTakesOwnerBeforeMode) {
  const auto name_of = [](const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  };
  for (const bool unnamed : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.set_unnamed_files(unnamed);
    seam.add_file("/game/player.dat", "old", 0644);
    // The setup's own calls must not count among the steps.
    seam.clear_records();
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
    ASSERT_EQ(files.close(handle), HostError::kNone);
    std::vector<SeamCall> steps;
    for (const SeamRecord& r : seam.records()) {
      // A refused attempt is no step: an unnamed open that fails where such files are off would
      // otherwise stand in the list before the named one.
      if (r.error != 0) continue;
      // Opens that make no file are passed over; only the one that makes the temporary file is a
      // step.
      if (r.call == SeamCall::kOpen && (r.flags & (kOpenCreate | kOpenUnnamed)) != 0) {
        if (unnamed) {
          EXPECT_EQ(r.path, "/game");
        } else {
          // Masked and compared with both flags together, so that either one missing fails.
          EXPECT_EQ(r.flags & (kOpenExclusive | kOpenNoFollow), kOpenExclusive | kOpenNoFollow);
          EXPECT_TRUE(is_replacement_name(name_of(r.path))) << r.path;
        }
        steps.push_back(r.call);
      }
      if (r.call == SeamCall::kLinkUnnamed) {
        EXPECT_TRUE(is_replacement_name(name_of(r.second_path))) << r.second_path;
      }
      if (r.call == SeamCall::kLock || r.call == SeamCall::kFchown || r.call == SeamCall::kFchmod ||
          r.call == SeamCall::kLinkUnnamed || r.call == SeamCall::kRename) {
        steps.push_back(r.call);
      }
    }
    // The whole lists are compared, so a step repeated, missing or out of place fails: six steps
    // for an unnamed file, five for a named one.
    std::vector<SeamCall> expected = {SeamCall::kOpen, SeamCall::kLock, SeamCall::kFchown,
                                      SeamCall::kFchmod};
    if (unnamed) expected.push_back(SeamCall::kLinkUnnamed);
    expected.push_back(SeamCall::kRename);
    EXPECT_EQ(steps, expected) << (unnamed ? "unnamed" : "named");
    EXPECT_EQ(seam.names_in("/game"), std::vector<std::string>{"player.dat"});
  }
}

TEST_F(ReplacementTest, AbandonDiscardsTheReplacement) {
  seam_.add_file("/game/player.dat", "old");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
  const std::vector<std::uint8_t> data = bytes_of("half");
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  // Gives no result to check, so what it did is read from the system: old contents, no second
  // name, no descriptor left open.
  files_.abandon(handle);
  EXPECT_EQ(seam_.contents("/game/player.dat"), "old");
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"player.dat"});
  EXPECT_EQ(seam_.open_file_descriptors(), 0u);
}

// Replacing a file fails at each step in turn, the way a crash or a refusal could stop it at
// any point: afterwards the old file is as it was or the new one is complete, and nothing else
// is left in its directory.
class ReplacementFailureTest : public ::testing::Test {
 protected:
  static constexpr const char* kOld = "old roster\r\n";

  // Three writes of 512, 512 and 100 bytes, 1124 in all, each of its own letter so that a lost or
  // swapped block shows.
  std::vector<std::string> new_blocks() const {
    return {std::string(512, 'a'), std::string(512, 'b'), std::string(100, 'c')};
  }
  std::string new_contents() const {
    std::string all;
    for (const std::string& block : new_blocks()) all += block;
    return all;
  }

  void check_outcome(FakeSeam& seam, HostError result, const std::string& shows) {
    const std::optional<std::string> now = seam.contents("/game/player.dat");
    ASSERT_TRUE(now.has_value()) << shows;
    if (result == HostError::kNone) {
      EXPECT_EQ(*now, new_contents()) << shows;
    } else {
      // A failure may come after the rename, as when the directory's sync fails, and then the new
      // file is already in place. Contents that are neither whole version are wrong in any case.
      EXPECT_TRUE(*now == kOld || *now == new_contents()) << shows;
    }
    EXPECT_EQ(seam.names_in("/game"), std::vector<std::string>{"player.dat"}) << shows;
    EXPECT_EQ(seam.status("/game/player.dat")->mode, 0640u) << shows;
    EXPECT_EQ(seam.open_file_descriptors(), 0u) << shows;
  }
};

TEST_F(ReplacementFailureTest, FailingEachCallInTurnLeavesOldOrNew) {
  for (const int error : {EIO, ENOSPC, EACCES}) {
    bool failed = true;
    // Each run fails one call later than the last. The loop ends with the first run that makes
    // fewer than n calls and so meets no failure.
    for (std::size_t n = 1; failed; ++n) {
      FakeSeam seam;
      seam.add_file("/game/player.dat", kOld, 0640);
      PosixFiles files(seam);
      // Each run as write_file does it, over this fresh system.
      HostFailure result;
      {
        Handle handle = -1;
        seam.fail_nth_call(n, error);
        result = files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle);
        std::size_t stored = 0;
        // A failed open gives no handle, so there is nothing to close or abandon.
        if (result == HostError::kNone) {
          result = files.write(handle, nullptr, 0, &stored);
          for (const std::string& block : new_blocks()) {
            if (result != HostError::kNone) break;
            const std::vector<std::uint8_t> data = bytes_of(block);
            result = files.write(handle, data.data(), data.size(), &stored);
            // A write can succeed and still store fewer bytes than asked; going on would put a
            // file with a gap in place of the old one.
            if (result == HostError::kNone && stored < data.size()) result = HostError::kDiskFull;
          }
          if (result == HostError::kNone) {
            // A failed close is not followed by abandon, yet the check below wants no descriptor
            // and no temporary name left, so close must clean up after itself.
            result = files.close(handle);
          } else {
            files.abandon(handle);
          }
        }
      }
      const auto& records = seam.records();
      // Asks the records, not the result, since a run may get over a failed call and still
      // succeed.
      failed = std::any_of(records.begin(), records.end(),
                           [&](const SeamRecord& r) { return r.error == error; });
      check_outcome(seam, result.error,
                    "errno " + std::to_string(error) + " at call " + std::to_string(n));
      if (!failed) {
        EXPECT_EQ(*seam.contents("/game/player.dat"), new_contents());
      }
    }
  }
}

TEST_F(ReplacementFailureTest, FullDiskLeavesTheOldFile) {
  const std::uint64_t used = std::string(kOld).size();
  // The sizes lie around the block limits: 511 is one short of the first block, 512 just holds it,
  // 1123 is one short of all 1124 bytes.
  for (const std::uint64_t room : {0u, 1u, 511u, 512u, 1000u, 1123u, 1124u, 4000u}) {
    FakeSeam seam;
    seam.add_file("/game/player.dat", kOld, 0640);
    // Old and new file share the disk until the rename, so the old 12 bytes count as well: the
    // smallest capacity that works is 1136.
    seam.set_disk_capacity(used + room);
    PosixFiles files(seam);
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
    HostFailure result;
    std::size_t stored = 0;
    for (const std::string& block : new_blocks()) {
      const std::vector<std::uint8_t> data = bytes_of(block);
      result = files.write(handle, data.data(), data.size(), &stored);
      if (result == HostError::kNone && stored < data.size()) result = HostError::kDiskFull;
      if (result != HostError::kNone) break;
    }
    if (result == HostError::kNone) {
      result = files.close(handle);
    } else {
      files.abandon(handle);
    }
    const std::string shows = "room " + std::to_string(room);
    check_outcome(seam, result.error, shows);
    EXPECT_EQ(result == HostError::kNone, room >= new_contents().size()) << shows;
    if (result != HostError::kNone) {
      // Stricter than check_outcome: space runs out before the rename, so only the old contents
      // will do.
      EXPECT_EQ(*seam.contents("/game/player.dat"), kOld) << shows;
    }
  }
}

}  // namespace
}  // namespace host
