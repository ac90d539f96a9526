// Host file services over the in-memory system.
#include "host/files_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "host/replacement.h"
#include "host/testing/seam_fake.h"
#include "support/host_file_io.h"

namespace host {
namespace {

using testing_support::bytes_of;

// Each test gets a fresh in-memory system and a PosixFiles working over it, so a test can put
// files in place through seam_, act through files_, and then look at seam_ for contents, names,
// recorded calls and descriptors left open.
class FilesTest : public ::testing::Test {
 protected:
  HostError read_all(const std::string& host_path, std::string* text) {
    return testing_support::read_through(files_, host_path, text);
  }
  HostError write_file(const std::string& host_path, const std::vector<std::string>& blocks) {
    return testing_support::write_through(files_, host_path, blocks);
  }

  // Looks at the recorded call alone and not at its error, so a rename that was refused counts as
  // well. Tests that use it also check the contents, which shows that the new text arrived.
  bool renamed() const {
    const auto& records = seam_.records();
    return std::any_of(records.begin(), records.end(),
                       [](const SeamRecord& r) { return r.call == SeamCall::kRename; });
  }

  // Must stay declared before files_: members are built in this order and destroyed in reverse,
  // and files_ still gives up its open replacements through the seam when it is destroyed.
  FakeSeam seam_;
  PosixFiles files_{seam_};
};

TEST_F(FilesTest, CurrentDriveAndDirectory) {
  EXPECT_EQ(files_.current_drive(), 'C');
  // Before a working directory is set the answer is the root, which is an empty string and not a
  // backslash: the result carries neither drive nor leading separator, as "/Home/bbs" giving
  // "Home\\bbs" shows below.
  EXPECT_EQ(files_.current_directory('C'), "");
  seam_.set_working_directory("/Home/bbs");
  EXPECT_EQ(files_.current_directory('C'), "Home\\bbs");
  EXPECT_EQ(files_.current_directory('c'), "Home\\bbs");
  // A drive the host lacks has no current directory at all, which is kept apart from the empty
  // string that means the root of C.
  EXPECT_EQ(files_.current_directory('D'), std::nullopt);
}

TEST_F(FilesTest, ResolvesHostPaths) {
  seam_.add_file("/home/bbs/player.dat", "player");
  // Nine letters and no dot, so the 8.3 form puts the first eight in the base and the ninth in the
  // extension: "bulletins" becomes BULLETIN.S.
  seam_.add_file("/home/bbs/bulletins", "bulletins");
  seam_.add_file("/Games/Tangle/Score.Dat", "score");
  // The directory name has 13 letters: eight make the base LONGDIRE, the next three the extension
  // CTO, and the last two, "ry", are dropped.
  seam_.add_file("/home/longdirectory/f", "deep");
  // This name and the next differ only in case and neither is all lower case, so TWIN.TXT matches
  // both equally well and the lookup has to refuse instead of picking one.
  seam_.add_file("/home/bbs/Twin.txt", "twin 1");
  seam_.add_file("/home/bbs/tWIN.txt", "twin 2");
  // Only the rows without a leading separator, "PLAYER.DAT" and "C:PLAYER.DAT", depend on this;
  // the others start at the root.
  seam_.set_working_directory("/home/bbs");
  struct Case {
    const char* host_path;
    HostError error;
    const char* contents;
    const char* shows;
  };
  // The error tells which component failed. A last component that is missing or ambiguous gives
  // kFileNotFound, while one that has to be a directory gives kPathNotFound. A trailing backslash
  // makes the last component such a directory, so "NONE" and "NONE\\" are different errors.
  const Case cases[] = {
      {"C:\\HOME\\BBS\\PLAYER.DAT", HostError::kNone, "player", "lower-case spelling"},
      {"C:\\HOME\\BBS\\BULLETIN.S", HostError::kNone, "bulletins", "8.3 form of a long name"},
      {"C:\\GAMES\\TANGLE\\SCORE.DAT", HostError::kNone, "score", "case-insensitive, also dirs"},
      {"C:\\HOME\\LONGDIRE.CTO\\F", HostError::kNone, "deep", "8.3 form of a directory"},
      {"c:/home//bbs/player.dat", HostError::kNone, "player", "slashes, empty components"},
      {"C:\\HOME\\BBS\\..\\BBS\\.\\PLAYER.DAT", HostError::kNone, "player", "dot components"},
      {"C:\\..\\HOME\\BBS\\PLAYER.DAT", HostError::kNone, "player", "no way above the root"},
      {"PLAYER.DAT", HostError::kNone, "player", "relative to the working directory"},
      {"C:PLAYER.DAT", HostError::kNone, "player", "drive-relative"},
      {"C:\\HOME\\BBS\\TWIN.TXT", HostError::kFileNotFound, "", "ambiguous last component"},
      {"C:\\HOME\\BBS\\NONE.DAT", HostError::kFileNotFound, "", "missing last component"},
      {"C:\\NOWHERE\\PLAYER.DAT", HostError::kPathNotFound, "", "missing directory"},
      {"C:\\HOME\\BBS\\PLAYER.DAT\\X", HostError::kPathNotFound, "", "a file as a directory"},
      {"D:\\HOME\\BBS\\PLAYER.DAT", HostError::kPathNotFound, "", "a drive the host lacks"},
      {"C:\\HOME\\BBS\\PLAYER.DAT\\", HostError::kPathNotFound, "", "a file named as a directory"},
      {"C:\\HOME\\BBS\\NONE\\", HostError::kPathNotFound, "", "a missing directory, last"},
      {"C:\\HOME\\BBS\\", HostError::kAccessDenied, "", "a directory opened as a file"},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(read_all(c.host_path, &text), c.error) << c.shows;
    if (c.error == HostError::kNone) {
      EXPECT_EQ(text, c.contents) << c.shows;
    }
  }
  // Looking up and reading, whether it works or fails, must change nothing in the file system and
  // must give back every descriptor, including those taken on the way to an error.
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.open_descriptors(), 0u);
}

// The same ambiguity as with TWIN.TXT, but in the middle of a path, so the error is kPathNotFound
// instead of kFileNotFound. "DATA2" is there to show that a name which merely begins alike is no
// match.
TEST_F(FilesTest, DirectoryComponentThatIsAmbiguousIsPathNotFound) {
  seam_.add_file("/Data/x", "1");
  seam_.add_file("/DATA2/x", "2");
  seam_.add_file("/dAta/x", "3");
  std::string text;
  EXPECT_EQ(read_all("C:\\DATA\\X", &text), HostError::kPathNotFound);  // "Data" and "dAta"
}

// The game asks in upper case, and a name that does not exist yet has no spelling on the host to
// keep, so the new file is written in lower case.
TEST_F(FilesTest, CreateNamesTheFileInLowerCase) {
  seam_.add_directory("/game");
  ASSERT_EQ(files_.create("C:\\GAME\\BULLETIN.ANS"), HostError::kNone);
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"bulletin.ans"});
  EXPECT_EQ(seam_.contents("/game/bulletin.ans"), "");
  EXPECT_EQ(files_.create("C:\\NOWHERE\\X.TXT"), HostError::kPathNotFound);
  // create hands out no handle, so nobody else could close what it opened: it has to close the new
  // file itself, and leave nothing open when the directory is missing.
  EXPECT_EQ(seam_.open_descriptors(), 0u);
}

// The existing file is found without regard to case and emptied under its own spelling. Creating
// "old.txt" beside "Old.Txt" would make the name ambiguous, and then neither could be opened by
// it.
TEST_F(FilesTest, CreateCutsAnExistingFileAndKeepsItsName) {
  seam_.add_file("/game/Old.Txt", "old");
  ASSERT_EQ(files_.create("C:\\GAME\\OLD.TXT"), HostError::kNone);
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"Old.Txt"});
  EXPECT_EQ(seam_.contents("/game/Old.Txt"), "");
}

// The device names count in any case and with any extension, and they win over the directory's
// contents: no file is made. The directory before the name must still exist, as the last check
// shows.
TEST_F(FilesTest, NulAndConAreDevicesInAnyExistingDirectory) {
  seam_.add_directory("/game");
  for (const char* path : {"C:\\GAME\\NUL", "C:\\GAME\\nul.txt", "C:\\CON", "C:\\GAME\\CON.X"}) {
    Handle handle = -1;
    ASSERT_EQ(files_.open_for_writing(path, &handle), HostError::kNone) << path;
    // Starts as the opposite of the expected answer, so a call that reports success without
    // storing anything is noticed.
    bool device = false;
    EXPECT_EQ(files_.device_information(handle, &device), HostError::kNone);
    EXPECT_TRUE(device) << path;
    EXPECT_EQ(files_.set_raw_mode(handle), HostError::kNone);
    const std::vector<std::uint8_t> line = bytes_of("hi");
    std::size_t stored = 0;
    // On a disk file a zero-byte write cuts the text; on a device there is nothing to cut and it
    // has to succeed without effect.
    EXPECT_EQ(files_.write(handle, nullptr, 0, &stored), HostError::kNone);
    EXPECT_EQ(files_.write(handle, line.data(), line.size(), &stored), HostError::kNone);
    EXPECT_EQ(stored, line.size());
    EXPECT_EQ(files_.close(handle), HostError::kNone);
  }
  EXPECT_EQ(seam_.terminal_output(), "hihi");  // the two CON opens
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{});
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_writing("C:\\NOWHERE\\NUL", &handle), HostError::kPathNotFound);
}

TEST_F(FilesTest, DiskFileIsNoDevice) {
  seam_.add_file("/x.dat", "x");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_reading("C:\\X.DAT", &handle), HostError::kNone);
  // Set to true first, so that the check below fails if the call leaves the variable alone.
  bool device = true;
  EXPECT_EQ(files_.device_information(handle, &device), HostError::kNone);
  EXPECT_FALSE(device);
  files_.close(handle);
}

// Handles read in turn each lead to their own file, and a handle number that comes back after a
// close, or after the open of a replacement gave its first descriptor back, leads to the new file.
TEST_F(FilesTest, EachHandleReadsItsOwnFileAfterNumbersAreReused) {
  seam_.add_file("/a.dat", "aa");
  seam_.add_file("/b.dat", "bb");
  seam_.add_file("/c.dat", "cc");
  // Reads one byte and turns the end of the file into '-'. The end is a read that succeeds with
  // zero bytes, not an error, so kNone is expected in both cases.
  const auto next_byte = [&](Handle handle) {
    std::uint8_t byte = 0;
    std::size_t got = 0;
    EXPECT_EQ(files_.read(handle, &byte, 1, &got), HostError::kNone);
    return got == 1 ? static_cast<char>(byte) : '-';
  };
  Handle a = -1;
  Handle b = -1;
  ASSERT_EQ(files_.open_for_reading("C:\\A.DAT", &a), HostError::kNone);
  ASSERT_EQ(files_.open_for_reading("C:\\B.DAT", &b), HostError::kNone);
  // The braces fix the order of the reads from left to right, which function arguments would not.
  // Each file holds two bytes: a gives 'a', 'a' and then the end, b gives 'b' twice, hence
  // "abab-".
  EXPECT_EQ(std::string({next_byte(a), next_byte(b), next_byte(a), next_byte(b), next_byte(a)}),
            "abab-");
  ASSERT_EQ(files_.close(a), HostError::kNone);
  std::uint8_t byte = 0;
  std::size_t got = 0;
  // A closed handle must be refused outright, not served from bytes that were read ahead for it
  // before the close.
  EXPECT_EQ(files_.read(a, &byte, 1, &got), HostError::kOther);

  Handle c = -1;
  ASSERT_EQ(files_.open_for_reading("C:\\C.DAT", &c), HostError::kNone);
  // The rest of the test rests on this reuse. Had c received another number, reading 'c' from it
  // would not show that what was kept for a is gone.
  ASSERT_EQ(c, a);
  EXPECT_EQ(next_byte(c), 'c');
  ASSERT_EQ(files_.close(c), HostError::kNone);

  // The replacement's temporary file takes a new number; the one of the file opened over is
  // given back, and the next open takes it.
  Handle written = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\C.DAT", &written), HostError::kNone);
  ASSERT_NE(written, a);
  ASSERT_EQ(files_.open_for_reading("C:\\A.DAT", &a), HostError::kNone);
  EXPECT_EQ(next_byte(a), 'a');
  // Both bytes of b were read at the start, so it is still at its end: the opens and closes of
  // other handles in between have not moved it.
  EXPECT_EQ(next_byte(b), '-');
  // Abandoned rather than closed, so the replacement of C.DAT is dropped and never takes the place
  // of the file.
  files_.abandon(written);
  files_.close(a);
  files_.close(b);
}

// The read-ahead takes the room of the file as it was opened; a file that the game lengthens
// while it is read is still read to its new end, past that room and past a large block.
TEST_F(FilesTest, FileLengthenedWhileReadIsReadToItsEnd) {
  // An empty file, one smaller than the 512-byte block used here, and one larger. With 100, for
  // example, the text grows to 100 + 70,000 + 3 = 70,103 bytes.
  const std::size_t sizes_at_open[] = {0, 100, 4096};
  for (const std::size_t size_at_open : sizes_at_open) {
    const std::string opened(size_at_open, 'o');
    const std::string lengthened = opened + std::string(70'000, 'n') + "end";
    seam_.add_file("/game/player.dat", opened);
    Handle handle = -1;
    ASSERT_EQ(files_.open_for_reading("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
    std::string text;
    std::uint8_t block[512];
    std::size_t got = 0;
    // This first read happens before the file grows, so the read-ahead is already sized by the old
    // length. For the empty file it returns zero bytes, and that end must not be remembered: the
    // later reads still have to find the new text.
    ASSERT_EQ(files_.read(handle, block, 10, &got), HostError::kNone);
    text.append(block, block + got);
    seam_.write_in_place("/game/player.dat", lengthened);
    // Blocks may come back shorter than asked for, so only a read of zero bytes ends the loop.
    do {
      ASSERT_EQ(files_.read(handle, block, sizeof block, &got), HostError::kNone);
      text.append(block, block + got);
    } while (got != 0);
    EXPECT_EQ(text, lengthened) << size_at_open;
    files_.close(handle);
  }
}

// Opening a FIFO can block until someone opens its other end, and a game would then hang. The type
// therefore has to be settled without such a wait, and for a symbolic link it is the type of the
// target that counts.
TEST_F(FilesTest, DirectoriesAndFifosAreRefusedForInputAndOutput) {
  seam_.add_directory("/game");
  seam_.add_fifo("/game/pipe.dat");
  seam_.add_symbolic_link("/game/link.dat", "pipe.dat");
  for (const char* path : {"C:\\GAME", "C:\\", "C:\\GAME\\.", "C:\\GAME\\..", "C:\\GAME\\PIPE.DAT",
                           "C:\\GAME\\LINK.DAT"}) {
    Handle handle = -1;
    EXPECT_EQ(files_.open_for_reading(path, &handle), HostError::kAccessDenied) << path;
    EXPECT_EQ(files_.open_for_writing(path, &handle), HostError::kAccessDenied) << path;
    EXPECT_EQ(files_.create(path), HostError::kAccessDenied) << path;
  }
  // The refusals alone would not show how they came about; this tells whether an open was made
  // that could have waited without end.
  EXPECT_FALSE(seam_.waited_forever());
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.open_descriptors(), 0u);
}

// The kernel lets root write whatever the mode says, so a refused open cannot be relied on: the
// mode bits themselves must be examined. The file stays readable, and neither an open for writing
// nor a create may touch it.
TEST_F(FilesTest, FileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  // None of these modes has a write bit for owner, group or others. The execute and set-id bits in
  // the last two must not be mistaken for one.
  for (const std::uint32_t mode : {0444u, 0400u, 0555u, 04511u}) {
    seam_.add_file("/game/scores.dat", "kept", mode);
    seam_.clear_records();
    Handle handle = -1;
    EXPECT_EQ(files_.open_for_writing("C:\\GAME\\SCORES.DAT", &handle), HostError::kAccessDenied)
        << std::oct << mode;
    EXPECT_EQ(files_.create("C:\\GAME\\SCORES.DAT"), HostError::kAccessDenied);
    EXPECT_TRUE(seam_.mutations().empty());
    EXPECT_EQ(seam_.contents("/game/scores.dat"), "kept");
    std::string text;
    EXPECT_EQ(read_all("C:\\GAME\\SCORES.DAT", &text), HostError::kNone);
  }
  // One write bit for anyone is enough.
  seam_.add_file("/game/scores.dat", "kept", 0420);
  EXPECT_EQ(write_file("C:\\GAME\\SCORES.DAT", {"new"}), HostError::kNone);
  EXPECT_EQ(seam_.contents("/game/scores.dat"), "new");
}

TEST_F(FilesTest, ReplacementKeepsOldContentsUntilCloseAndOwnerGroupMode) {
  // The mode has both set-id bits on purpose: they are the ones lost if the mode is set before the
  // owner.
  seam_.add_file("/game/player.dat", "old contents", 06751);
  seam_.set_owner("/game/player.dat", 1000, 100);
  // The first value is built with an explicit length because it contains zero bytes, at which a
  // plain literal would end.
  const std::map<std::string, std::string> attributes = {
      {"system.posix_acl_access", std::string("\x02\0\0\0", 4)}, {"user.origin", "game"}};
  for (const auto& [name, value] : attributes) seam_.add_attribute("/game/player.dat", name, value);
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
  std::size_t stored = 0;
  const std::vector<std::uint8_t> data = bytes_of("new");
  // Cuts the text at position 0, so the file consists of nothing but what is written next.
  ASSERT_EQ(files_.write(handle, nullptr, 0, &stored), HostError::kNone);
  ASSERT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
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
  // Also proves that a write was found at all, since a missing one would be the end iterator and
  // lie after the rename.
  ASSERT_LT(write, rename);
  // The sync must be on the descriptor that was written to. Without it a crash could leave the new
  // name in place over data that never reached the disk.
  EXPECT_TRUE(std::any_of(write, rename, [&](const SeamRecord& r) {
    return r.call == SeamCall::kFsync && r.fd == write->fd;
  }));
  // The rename changes the directory, so the directory needs its own sync; otherwise a crash after
  // the close could bring the old file back.
  EXPECT_TRUE(std::any_of(rename, records.end(), [](const SeamRecord& r) {
    return r.call == SeamCall::kFsync && r.path == "/game";
  }));
}

// The temporary file is locked before anything else, and has the old owner before the old mode
// (a change of owner clears set-id bits). Unnamed, it gets a name only just before the rename;
// named, it is created exclusively and never through a symbolic link.
TEST_F(FilesTest, ReplacementTemporaryIsLockedAndTakesOwnerBeforeMode) {
  // For a path without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole path
  // is returned.
  const auto name_of = [](const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  };
  for (const bool unnamed : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.set_unnamed_files(unnamed);
    seam.add_file("/game/player.dat", "old", 0644);
    seam.clear_records();
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
    ASSERT_EQ(files.close(handle), HostError::kNone);
    std::vector<SeamCall> steps;
    for (const SeamRecord& r : seam.records()) {
      // Only calls that went through are steps; an attempt that was refused before another way was
      // taken is left out.
      if (r.error != 0) continue;
      // The old file and its directory are opened too, so the flags pick out the one open that
      // makes the temporary file. An unnamed one is opened by the path of its directory, a named
      // one by its own path.
      if (r.call == SeamCall::kOpen && (r.flags & (kOpenCreate | kOpenUnnamed)) != 0) {
        if (unnamed) {
          EXPECT_EQ(r.path, "/game");
        } else {
          EXPECT_EQ(r.flags & (kOpenExclusive | kOpenNoFollow), kOpenExclusive | kOpenNoFollow);
          EXPECT_TRUE(is_replacement_name(name_of(r.path))) << r.path;
        }
        steps.push_back(r.call);
      }
      if (r.call == SeamCall::kLinkUnnamed) {
        EXPECT_TRUE(is_replacement_name(name_of(r.second_path))) << r.second_path;
      }
      // Just the calls whose order matters here are collected. Writes and syncs are passed over,
      // so adding one of those does not break this test.
      if (r.call == SeamCall::kLock || r.call == SeamCall::kFchown || r.call == SeamCall::kFchmod ||
          r.call == SeamCall::kLinkUnnamed || r.call == SeamCall::kRename) {
        steps.push_back(r.call);
      }
    }
    std::vector<SeamCall> expected = {SeamCall::kOpen, SeamCall::kLock, SeamCall::kFchown,
                                      SeamCall::kFchmod};
    if (unnamed) expected.push_back(SeamCall::kLinkUnnamed);
    expected.push_back(SeamCall::kRename);
    EXPECT_EQ(steps, expected) << (unnamed ? "unnamed" : "named");
    EXPECT_EQ(seam.names_in("/game"), std::vector<std::string>{"player.dat"});
  }
}

// The replacement is made beside the target, in /data, and renamed over the target. Renaming over
// the path the game gave would turn the link into a plain file and leave /data/real.dat with the
// old text.
TEST_F(FilesTest, ReplacementFollowsSymbolicLinks) {
  seam_.add_file("/data/real.dat", "old");
  seam_.add_symbolic_link("/game/player.dat", "../data/real.dat");
  ASSERT_EQ(write_file("C:\\GAME\\PLAYER.DAT", {"new ", "contents"}), HostError::kNone);
  EXPECT_EQ(seam_.status("/game/player.dat")->type, FileType::kSymbolicLink);
  EXPECT_EQ(seam_.contents("/data/real.dat"), "new contents");
  EXPECT_EQ(seam_.names_in("/data"), std::vector<std::string>{"real.dat"});
  EXPECT_TRUE(renamed());
}

// A rename puts a different file under the name. That would part it from a second hard link, or
// change its owner or mode where those cannot be carried over, and it needs a directory that
// accepts new files. In these cases the existing file is rewritten instead, and the open still
// succeeds.
TEST_F(FilesTest, WritesInPlaceWhereNoReplacementCanWork) {
  struct Case {
    const char* shows;
    void (*arrange)(FakeSeam& seam);
  };
  const Case cases[] = {
      {"a second hard link",
       [](FakeSeam& seam) { seam.add_hard_link("/game/player.dat", "/game/other.dat"); }},
      {"the temporary file cannot take the old owner",
       [](FakeSeam& seam) {
         // A rule returns the errno a call is to fail with, or 0 to let it run.
         seam.add_failure_rule(
             [](const SeamRecord& r) { return r.call == SeamCall::kFchown ? EPERM : 0; });
       }},
      {"the old mode cannot be set",
       [](FakeSeam& seam) {
         seam.add_failure_rule(
             [](const SeamRecord& r) { return r.call == SeamCall::kFchmod ? EPERM : 0; });
       }},
      {"the directory refuses the temporary file",
       [](FakeSeam& seam) {
         // Both flags are tested so that unnamed and named temporary files are refused alike,
         // while the open of the existing file, which has neither flag, still works.
         seam.add_failure_rule([](const SeamRecord& r) {
           return r.call == SeamCall::kOpen && (r.flags & (kOpenCreate | kOpenUnnamed)) != 0
                      ? EACCES
                      : 0;
         });
       }},
      {"the directory refuses the named temporary file",
       [](FakeSeam& seam) {
         // With unnamed files switched off the named kind has to be tried, so its refusal is
         // covered as well.
         seam.set_unnamed_files(false);
         seam.add_failure_rule([](const SeamRecord& r) {
           return r.call == SeamCall::kOpen && (r.flags & kOpenCreate) != 0 ? EPERM : 0;
         });
       }},
  };
  for (const Case& c : cases) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.add_file("/game/player.dat", "old contents", 0640);
    seam.set_owner("/game/player.dat", 7, 8);
    c.arrange(seam);
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone) << c.shows;
    std::size_t stored = 0;
    const std::vector<std::uint8_t> data = bytes_of("new");
    EXPECT_EQ(files.write(handle, nullptr, 0, &stored), HostError::kNone);
    EXPECT_EQ(files.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    // The text goes in at the close, all at once, and is synced before the close returns.
    EXPECT_EQ(seam.contents("/game/player.dat"), "old contents") << c.shows;
    // Leaves only the calls made by the close, whose last two must be the sync and then the close
    // of the descriptor.
    seam.clear_records();
    EXPECT_EQ(files.close(handle), HostError::kNone);
    EXPECT_EQ(seam.records().back().call, SeamCall::kClose) << c.shows;
    EXPECT_EQ(seam.records()[seam.records().size() - 2].call, SeamCall::kFsync) << c.shows;
    EXPECT_EQ(seam.contents("/game/player.dat"), "new") << c.shows;
    const FileStatus status = *seam.status("/game/player.dat");
    EXPECT_EQ(status.owner, 7u);
    EXPECT_EQ(status.mode, 0640u);
    // Looks for leftover temporary names instead of comparing the whole listing, because the hard
    // link case rightly has a second file there.
    for (const std::string& name : seam.names_in("/game")) {
      EXPECT_FALSE(is_replacement_name(name)) << c.shows;
    }
    EXPECT_EQ(seam.open_descriptors(), 0u) << c.shows;
  }
}

// A file that the open creates is there, empty, from the open on, for the game to see: it is
// replaced like any other, so a run that dies while writing it leaves it empty, never half
// written.
TEST_F(FilesTest, FileCreatedAtTheOpenIsReplacedToo) {
  seam_.add_directory("/game");
  {
    // Stands for a run of its own that never reaches its close; files_ then plays the next run
    // over the same system.
    PosixFiles killed_run(seam_);
    Handle handle = -1;
    ASSERT_EQ(killed_run.open_for_output("C:\\GAME\\HISCORE.DAT", &handle), HostError::kNone);
    const std::vector<std::uint8_t> data = bytes_of("line 1\r\n");
    std::size_t stored = 0;
    ASSERT_EQ(killed_run.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    seam_.crash(CrashKind::kProcessKill);
  }
  EXPECT_EQ(seam_.contents("/game/hiscore.dat"), "");
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"hiscore.dat"});

  EXPECT_EQ(write_file("C:\\GAME\\HISCORE.DAT", {"line 1\r\n", "line 2\r\n"}), HostError::kNone);
  EXPECT_EQ(seam_.contents("/game/hiscore.dat"), "line 1\r\nline 2\r\n");
  // The killed run left the file empty and so never renamed; the rename found here belongs to the
  // second write.
  EXPECT_TRUE(renamed());
}

TEST_F(FilesTest, ZeroByteWriteCutsAtTheCurrentPosition) {
  seam_.add_file("/game/a.dat", "0123456789");
  seam_.add_hard_link("/game/a.dat", "/game/b.dat");  // written in place
  const std::vector<std::uint8_t> data = bytes_of("ab");
  std::size_t stored = 0;
  // The order matters, as both passes share one file. Without the cut "ab" overwrites two of ten
  // characters and gives "ab23456789"; the cut then leaves "ab". The other way round, the second
  // pass would start from a file of two characters.
  for (const bool cut : {false, true}) {
    Handle handle = -1;
    ASSERT_EQ(files_.open_for_writing("C:\\GAME\\A.DAT", &handle), HostError::kNone);
    ASSERT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    if (cut) {
      ASSERT_EQ(files_.write(handle, nullptr, 0, &stored), HostError::kNone);
    }
    EXPECT_EQ(files_.close(handle), HostError::kNone);
    EXPECT_EQ(seam_.contents("/game/a.dat"), cut ? "ab" : "ab23456789");
  }
}

// A longer text written in place on a full disk: the room is reserved, or where the file system
// cannot reserve, the part beyond the old text written first and cut off again, before the old
// text is touched.
TEST_F(FilesTest, FullDiskUnderAnInPlaceWriteKeepsTheOldText) {
  for (const bool reserving : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.add_file("/game/a.dat", "old text");
    seam.add_hard_link("/game/a.dat", "/game/b.dat");  // written in place
    // The old text takes 8 of the 12 bytes and the new one needs 18, so 4 bytes are free where 10
    // more are wanted.
    seam.set_disk_capacity(12);
    if (!reserving) {
      seam.add_failure_rule(
          [](const SeamRecord& r) { return r.call == SeamCall::kReserve ? EOPNOTSUPP : 0; });
    }
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\A.DAT", &handle), HostError::kNone);
    const std::vector<std::uint8_t> data = bytes_of("a much longer text");
    std::size_t stored = 0;
    ASSERT_EQ(files.write(handle, nullptr, 0, &stored), HostError::kNone);
    ASSERT_EQ(files.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    // The writes before were accepted because the text is held back until the close, so this is
    // the first place where the full disk can show. Callers must check the result of close.
    EXPECT_EQ(files.close(handle), HostError::kDiskFull) << reserving;
    EXPECT_EQ(seam.contents("/game/a.dat"), "old text") << reserving;
    EXPECT_EQ(seam.open_descriptors(), 0u);
  }
}

TEST_F(FilesTest, AbandonDiscardsTheReplacement) {
  seam_.add_file("/game/player.dat", "old");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
  const std::vector<std::uint8_t> data = bytes_of("half");
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  // Ends the handle like a close, but the text written so far is dropped along with its temporary
  // file.
  files_.abandon(handle);
  EXPECT_EQ(seam_.contents("/game/player.dat"), "old");
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"player.dat"});
  EXPECT_EQ(seam_.open_descriptors(), 0u);
}

// An open replacement that was neither closed nor abandoned counts as unfinished, so destruction
// must discard it and never put it in place.
TEST_F(FilesTest, DestroyingFilesDiscardsOpenReplacements) {
  seam_.add_file("/game/player.dat", "old");
  {
    PosixFiles files(seam_);
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
  }
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"player.dat"});
  EXPECT_EQ(seam_.open_descriptors(), 0u);
}

TEST_F(FilesTest, ErrorClassesDependOnTheStep) {
  seam_.add_directory("/game");
  seam_.add_failure_rule([](const SeamRecord& r) {
    return r.call == SeamCall::kOpen && (r.flags & kOpenCreate) != 0 ? ENOSPC : 0;
  });
  EXPECT_EQ(files_.create("C:\\GAME\\NEW.DAT"), HostError::kDiskFull);  // no inode
  seam_.clear_failures();

  seam_.add_file("/game/old.dat", "old");
  // The second link forces the in-place way, so that the failure set below strikes when the held
  // text is put into the file.
  seam_.add_hard_link("/game/old.dat", "/game/twin.dat");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\OLD.DAT", &handle), HostError::kNone);
  seam_.add_failure_rule(
      [](const SeamRecord& r) { return r.call == SeamCall::kWriteAt ? ENOSPC : 0; });
  std::size_t stored = 1;
  const std::vector<std::uint8_t> data = bytes_of("x");
  // Nothing has reached the file yet, so the write succeeds, and the error belongs to the close.
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  EXPECT_EQ(files_.close(handle), HostError::kDiskFull);
  EXPECT_EQ(seam_.contents("/game/old.dat"), "old");
  seam_.clear_failures();

  // A device whose writes are refused: no disk is full.
  seam_.add_device("/game/full", MemoryDevice::kFull);
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\FULL", &handle), HostError::kNone);
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kOther);
  files_.abandon(handle);

  // Running out of descriptors is reported as a lack of handles, not as a missing or forbidden
  // file, although the same kind of call fails.
  seam_.add_failure_rule(
      [](const SeamRecord& r) { return r.call == SeamCall::kOpen ? EMFILE : 0; });
  EXPECT_EQ(files_.open_for_reading("C:\\GAME\\OLD.DAT", &handle), HostError::kNoFreeHandle);
}

// A file that was found is never reported missing because its temporary file was refused:
// open_for_output would then create it anew and cut what it holds.
TEST_F(FilesTest, RefusedTemporaryNeverCutsTheFileFound) {
  for (const bool unnamed : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.set_unnamed_files(unnamed);
    seam.add_file("/game/player.dat", "1\r\nAnn\r\nx\r\n40\r\n");
    seam.add_failure_rule([](const SeamRecord& r) {
      return r.call == SeamCall::kOpen && (r.flags & (kOpenCreate | kOpenUnnamed)) != 0 ? ENOENT
                                                                                        : 0;
    });
    Handle handle = -1;
    // The errno is ENOENT, yet the answer is kPathNotFound: kFileNotFound is kept for a file that
    // really was not found.
    EXPECT_EQ(files.open_for_output("C:\\GAME\\PLAYER.DAT", &handle), HostError::kPathNotFound)
        << (unnamed ? "unnamed" : "named");
    EXPECT_EQ(seam.contents("/game/player.dat"), "1\r\nAnn\r\nx\r\n40\r\n");
    EXPECT_EQ(seam.open_descriptors(), 0u);
  }
}

TEST_F(FilesTest, ShortWriteIsNoError) {
  seam_.add_directory("/game");
  ASSERT_EQ(files_.create("C:\\GAME\\NEW.DAT"), HostError::kNone);
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\NEW.DAT", &handle), HostError::kNone);
  // Three bytes are left for five. The first write stores three and reports success, so a caller
  // has to compare stored with the size it asked for; the next one cannot store a single byte and
  // reports the full disk.
  seam_.set_disk_capacity(3);
  const std::vector<std::uint8_t> data = bytes_of("12345");
  std::size_t stored = 0;
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  EXPECT_EQ(stored, 3u);
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kDiskFull);
  files_.abandon(handle);
}

// Replacing a file fails at each step in turn, the way a crash or a refusal could stop it at
// any point: afterwards the old file is as it was or the new one is complete, and nothing else
// is left in its directory.
class ReplacementFailureTest : public FilesTest {
 protected:
  static constexpr const char* kOld = "old roster\r\n";

  // Two full blocks and a partial one, 512 + 512 + 100 = 1,124 bytes, so that failures can strike
  // between writes and not just around a single one.
  std::vector<std::string> new_blocks() const {
    return {std::string(512, 'a'), std::string(512, 'b'), std::string(100, 'c')};
  }
  std::string new_contents() const {
    std::string all;
    for (const std::string& block : new_blocks()) all += block;
    return all;
  }

  // Success demands the new text. An error allows either one, since a call after the rename, such
  // as the sync of the directory, can fail when the new file is already in place. A mixture or a
  // cut text is wrong in both cases.
  void check_outcome(FakeSeam& seam, HostError result, const std::string& shows) {
    const std::optional<std::string> now = seam.contents("/game/player.dat");
    // Guards the dereferences below. It leaves this function only, so the caller's loop goes on
    // with the next case.
    ASSERT_TRUE(now.has_value()) << shows;
    if (result == HostError::kNone) {
      EXPECT_EQ(*now, new_contents()) << shows;
    } else {
      EXPECT_TRUE(*now == kOld || *now == new_contents()) << shows;
    }
    EXPECT_EQ(seam.names_in("/game"), std::vector<std::string>{"player.dat"}) << shows;
    EXPECT_EQ(seam.status("/game/player.dat")->mode, 0640u) << shows;
    EXPECT_EQ(seam.open_descriptors(), 0u) << shows;
  }
};

TEST_F(ReplacementFailureTest, FailingEachCallInTurnLeavesOldOrNew) {
  for (const int error : {EIO, ENOSPC, EACCES}) {
    bool failed = true;
    // Each round rebuilds everything and fails one call later than the last. The loop ends with
    // the first run that is shorter than n calls and so meets no failure, which means that no call
    // has to be counted beforehand.
    for (std::size_t n = 1; failed; ++n) {
      FakeSeam seam;
      seam.add_file("/game/player.dat", kOld, 0640);
      PosixFiles files(seam);
      // Each run as write_file does it, over this fresh system.
      HostError result;
      {
        Handle handle = -1;
        seam.fail_nth_call(n, error);
        result = files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle);
        std::size_t stored = 0;
        // After a failed open there is no handle, so there is nothing to close or abandon.
        if (result == HostError::kNone) {
          result = files.write(handle, nullptr, 0, &stored);
          for (const std::string& block : new_blocks()) {
            if (result != HostError::kNone) break;
            const std::vector<std::uint8_t> data = bytes_of(block);
            result = files.write(handle, data.data(), data.size(), &stored);
            // A short write is no error by itself and would otherwise let a truncated text be
            // closed into place.
            if (result == HostError::kNone && stored < data.size()) result = HostError::kDiskFull;
          }
          // A handle is either closed or abandoned, not both: even a close that fails has to
          // release its descriptors, which check_outcome verifies.
          if (result == HostError::kNone) {
            result = files.close(handle);
          } else {
            files.abandon(handle);
          }
        }
      }
      const auto& records = seam.records();
      // The injected errno in the records shows that the nth call was reached. The result cannot
      // tell, because some failures are absorbed, for instance by writing in place.
      failed = std::any_of(records.begin(), records.end(),
                           [&](const SeamRecord& r) { return r.error == error; });
      check_outcome(seam, result,
                    "errno " + std::to_string(error) + " at call " + std::to_string(n));
      if (!failed) {
        EXPECT_EQ(*seam.contents("/game/player.dat"), new_contents());
      }
    }
  }
}

TEST_F(ReplacementFailureTest, FullDiskLeavesTheOldFile) {
  const std::uint64_t used = std::string(kOld).size();
  // The values lie around the edges: 511 and 512 for the first block, 1123 and 1124 for the whole
  // text. With 1000 the second block is stored only in part, 488 of 512 bytes; with 1123 the last
  // one lacks a single byte.
  for (const std::uint64_t room : {0u, 1u, 511u, 512u, 1000u, 1123u, 1124u, 4000u}) {
    FakeSeam seam;
    seam.add_file("/game/player.dat", kOld, 0640);
    // Old and new text exist side by side until the rename, so the 12 bytes of the old file are no
    // help to the new one and room alone must hold all 1,124.
    seam.set_disk_capacity(used + room);
    PosixFiles files(seam);
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
    HostError result = HostError::kNone;
    std::size_t stored = 0;
    for (const std::string& block : new_blocks()) {
      const std::vector<std::uint8_t> data = bytes_of(block);
      result = files.write(handle, data.data(), data.size(), &stored);
      if (result == HostError::kNone && stored < data.size()) result = HostError::kDiskFull;
      // Stops at the first shortfall, since going on would leave a gap in the text; the handle is
      // then abandoned below.
      if (result != HostError::kNone) break;
    }
    if (result == HostError::kNone) {
      result = files.close(handle);
    } else {
      files.abandon(handle);
    }
    const std::string shows = "room " + std::to_string(room);
    check_outcome(seam, result, shows);
    EXPECT_EQ(result == HostError::kNone, room >= new_contents().size()) << shows;
    if (result != HostError::kNone) {
      // Stricter than check_outcome: a full disk shows before the rename, so here an error must
      // mean that the old text is still in place.
      EXPECT_EQ(*seam.contents("/game/player.dat"), kOld) << shows;
    }
  }
}

}  // namespace
}  // namespace host
