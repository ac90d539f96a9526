// The host file services of the POSIX host over the in-memory system: host paths found, devices,
// refusals, writes in place, error classes, and native paths found as spelled.
#include "host/posix/files_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/posix/replacement.h"
#include "support/files_over_fake.h"

namespace host {
namespace {

using testing_support::bytes_of;

// seam_, files_, read_all, write_file and renamed are used below without a declaration, so they
// come from the base. A test that needs fresh services over the same system builds its own
// PosixFiles over seam_; one that needs a fresh system builds its own FakeSeam too.
class PosixFilesTest : public testing_support::FilesOverFake {};

TEST_F(PosixFilesTest, CurrentDriveAndDirectory) {
  EXPECT_EQ(files_.current_drive(), 'C');
  EXPECT_EQ(files_.current_directory('C'), "");
  // The working directory is a run's: the services of a run that starts in another give it.
  seam_.set_working_directory("/Home/bbs");
  // files_ has already answered for its directory and an answer is kept, so the change made above
  // can only be seen through new services.
  PosixFiles files(seam_);
  // Drive C stands for the root of the system, so /Home/bbs comes back without its leading
  // separator, with backslashes between the components and its case kept.
  EXPECT_EQ(files.current_directory('C'), "Home\\bbs");
  EXPECT_EQ(files.current_directory('c'), "Home\\bbs");
  EXPECT_EQ(files.current_directory('D'), std::nullopt);
  // The newest record is still the getcwd although drive D was asked about after it, so an unknown
  // drive is turned down with no other system call.
  EXPECT_EQ(seam_.records().back().call, SeamCall::kGetcwd);
  const std::size_t calls = seam_.records().size();
  files.current_directory('C');
  EXPECT_EQ(seam_.records().size(), calls) << "asked of the system once";
}

// Each path is opened and read through the host lookup. The table pairs one rule of the lookup
// with the error or the contents it must lead to, and the contents tell which of the files was
// found.
TEST_F(PosixFilesTest, ResolvesHostPaths) {
  seam_.add_file("/home/bbs/player.dat", "player");
  seam_.add_file("/home/bbs/bulletins", "bulletins");
  seam_.add_file("/Games/Tangle/Score.Dat", "score");
  seam_.add_file("/home/longdirectory/f", "deep");
  // These two differ only in case, so TWIN.TXT matches both. Neither is picked: the lookup answers
  // as if the name were missing instead of opening an arbitrary one.
  seam_.add_file("/home/bbs/Twin.txt", "twin 1");
  seam_.add_file("/home/bbs/tWIN.txt", "twin 2");
  // Set before the first relative path is looked up, because the services ask for the directory
  // once and keep the answer.
  seam_.set_working_directory("/home/bbs");
  struct Case {
    const char* host_path;
    HostError error;
    const char* contents;
    const char* shows;
  };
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
  // Looking up and reading change nothing on disk, and the failed lookups give back whatever
  // descriptors they opened on the way.
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.open_file_descriptors(), 0u);
}

TEST_F(PosixFilesTest, DirectoryComponentThatIsAmbiguousIsPathNotFound) {
  // /DATA2 is one character longer than DATA and so no match. Each directory holds an x, so the
  // error can only come from the choice of directory, and its class is that of a missing
  // directory, not of a missing file.
  seam_.add_file("/Data/x", "1");
  seam_.add_file("/DATA2/x", "2");
  seam_.add_file("/dAta/x", "3");
  std::string text;
  EXPECT_EQ(read_all("C:\\DATA\\X", &text), HostError::kPathNotFound);  // "Data" and "dAta"
}

TEST_F(PosixFilesTest, CreateNamesTheFileInLowerCase) {
  seam_.add_directory("/game");
  // With no entry to take a spelling from, the new name is the host's in lower case. The directory
  // part is still looked up, so GAME leads to the existing /game.
  ASSERT_EQ(write_file("C:\\GAME\\BULLETIN.ANS", {}), HostError::kNone);
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"bulletin.ans"});
  EXPECT_EQ(seam_.contents("/game/bulletin.ans"), "");
  // Only the last component is ever made: a missing directory is an error and is not created.
  EXPECT_EQ(write_file("C:\\NOWHERE\\X.TXT", {}), HostError::kPathNotFound);
  EXPECT_EQ(seam_.open_file_descriptors(), 0u);
}

TEST_F(PosixFilesTest, CreateCutsAnExistingFileAndKeepsItsName) {
  seam_.add_file("/game/Old.Txt", "old");
  // An entry found without regard to case is written under its own spelling, so no second file
  // old.txt appears beside Old.Txt. The empty list of pieces leaves an empty file, not the old
  // text.
  ASSERT_EQ(write_file("C:\\GAME\\OLD.TXT", {}), HostError::kNone);
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"Old.Txt"});
  EXPECT_EQ(seam_.contents("/game/Old.Txt"), "");
}

TEST_F(PosixFilesTest, NulAndConAreDevicesInAnyExistingDirectory) {
  seam_.add_directory("/game");
  // A device name counts in either case and with an extension, so nul.txt and CON.X are devices
  // too and must not become files.
  for (const char* path : {"C:\\GAME\\NUL", "C:\\GAME\\nul.txt", "C:\\CON", "C:\\GAME\\CON.X"}) {
    Handle handle = -1;
    ASSERT_EQ(files_.open_for_writing(path, &handle), HostError::kNone) << path;
    bool device = false;
    EXPECT_EQ(files_.device_information(handle, &device), HostError::kNone);
    EXPECT_TRUE(device) << path;
    EXPECT_EQ(files_.set_raw_mode(handle), HostError::kNone);
    const std::vector<std::uint8_t> line = bytes_of("hi");
    std::size_t stored = 0;
    // On a disk file a zero-byte write cuts the file at the current position. A device has nothing
    // to cut, but the call must still succeed.
    EXPECT_EQ(files_.write(handle, nullptr, 0, &stored), HostError::kNone);
    EXPECT_EQ(files_.write(handle, line.data(), line.size(), &stored), HostError::kNone);
    EXPECT_EQ(stored, line.size());
    EXPECT_EQ(files_.close(handle), HostError::kNone);
  }
  // Four opens each wrote "hi". The two to NUL dropped it while reporting both bytes as stored,
  // which leaves two copies on the terminal.
  EXPECT_EQ(seam_.terminal_output(), "hihi");  // the two CON opens
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{});
  Handle handle = -1;
  // The directory is looked up before the device name counts, so even NUL fails in a directory
  // that does not exist.
  EXPECT_EQ(files_.open_for_writing("C:\\NOWHERE\\NUL", &handle), HostError::kPathNotFound);
}

TEST_F(PosixFilesTest, DiskFileIsNoDevice) {
  seam_.add_file("/x.dat", "x");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_reading("C:\\X.DAT", &handle), HostError::kNone);
  // Starts as true so that a call that leaves the flag untouched fails the test; the device test
  // above starts from false for the same reason.
  bool device = true;
  EXPECT_EQ(files_.device_information(handle, &device), HostError::kNone);
  EXPECT_FALSE(device);
  files_.close(handle);
}

// Handles read in turn each lead to their own file, and a handle number that comes back after a
// close, or after the open of a replacement gave its first descriptor back, leads to the new file.
TEST_F(PosixFilesTest, EachHandleReadsItsOwnFileAfterNumbersAreReused) {
  seam_.add_file("/a.dat", "aa");
  seam_.add_file("/b.dat", "bb");
  seam_.add_file("/c.dat", "cc");
  // Reads one byte through the handle and gives '-' at the end of the file, which is a successful
  // read of zero bytes and not an error.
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
  // The elements of a braced list are evaluated from left to right, so the reads really alternate.
  // Each file has two bytes, and the fifth read finds the end of /a.dat, which shows that each
  // handle keeps a position of its own.
  EXPECT_EQ(std::string({next_byte(a), next_byte(b), next_byte(a), next_byte(b), next_byte(a)}),
            "abab-");
  ASSERT_EQ(files_.close(a), HostError::kNone);
  std::uint8_t byte = 0;
  std::size_t got = 0;
  // A closed handle is refused by the services until a later open gives its number out again.
  EXPECT_EQ(files_.read(a, &byte, 1, &got), HostError::kOther);

  Handle c = -1;
  ASSERT_EQ(files_.open_for_reading("C:\\C.DAT", &c), HostError::kNone);
  // The rest of the test rests on this reuse: the number of the closed /a.dat now belongs to
  // /c.dat, so anything still kept under it, such as the old position at the end, would spoil the
  // next read.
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
  // Both bytes of /b.dat were read at the start, so the end here shows that its position outlived
  // the opens and closes of the other handles.
  EXPECT_EQ(next_byte(b), '-');
  files_.abandon(written);
  files_.close(a);
  files_.close(b);
}

TEST_F(PosixFilesTest, DirectoriesAndFifosAreRefusedForInputAndOutput) {
  seam_.add_directory("/game");
  seam_.add_fifo("/game/pipe.dat");
  seam_.add_symbolic_link("/game/link.dat", "pipe.dat");
  // GAME\.. is the root directory again, and LINK.DAT is a link to the fifo, so the refusal has to
  // go by what the path leads to and not by the type of the entry itself.
  for (const char* path : {"C:\\GAME", "C:\\", "C:\\GAME\\.", "C:\\GAME\\..", "C:\\GAME\\PIPE.DAT",
                           "C:\\GAME\\LINK.DAT"}) {
    Handle handle = -1;
    EXPECT_EQ(files_.open_for_reading(path, &handle), HostError::kAccessDenied) << path;
    EXPECT_EQ(files_.open_for_writing(path, &handle), HostError::kAccessDenied) << path;
    EXPECT_EQ(write_file(path, {}), HostError::kAccessDenied) << path;
  }
  // On POSIX a plain open of a fifo blocks until the other end is opened. The refusal must
  // therefore come without such an open, or the host would hang on a name it is about to turn
  // down.
  EXPECT_FALSE(seam_.waited_forever());
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.open_file_descriptors(), 0u);
}

// The system lets root write whatever the mode bits say, so its own open would not refuse here.
// The services have to look at the mode themselves to keep a read-only file read-only.
TEST_F(PosixFilesTest, FileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  // None of these modes has a bit of 0222. The last one carries the set-user-ID bit, which must
  // not be taken for a write permission.
  for (const std::uint32_t mode : {0444u, 0400u, 0555u, 04511u}) {
    seam_.add_file("/game/scores.dat", "kept", mode);
    // Cleared in each round so that the check for mutations below covers the two attempts with
    // this mode alone.
    seam_.clear_records();
    Handle handle = -1;
    EXPECT_EQ(files_.open_for_writing("C:\\GAME\\SCORES.DAT", &handle), HostError::kAccessDenied)
        << std::oct << mode;
    EXPECT_EQ(write_file("C:\\GAME\\SCORES.DAT", {}), HostError::kAccessDenied);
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

TEST_F(PosixFilesTest, ReplacementFollowsSymbolicLinks) {
  seam_.add_file("/data/real.dat", "old");
  // A relative target starts from the link's own directory, so /game/player.dat leads to
  // /data/real.dat.
  seam_.add_symbolic_link("/game/player.dat", "../data/real.dat");
  ASSERT_EQ(write_file("C:\\GAME\\PLAYER.DAT", {"new ", "contents"}), HostError::kNone);
  // Renaming over the path as given would put a plain file where the link was and leave the old
  // text in /data. The replacement has to take the name of the link's target instead.
  EXPECT_EQ(seam_.status("/game/player.dat")->type, FileType::kSymbolicLink);
  EXPECT_EQ(seam_.contents("/data/real.dat"), "new contents");
  EXPECT_EQ(seam_.names_in("/data"), std::vector<std::string>{"real.dat"});
  EXPECT_TRUE(renamed());
}

// The usual way is to write a temporary file and rename it over the old one, which gives the name
// a new inode. That would part a second hard link from the file, or lose its owner or mode, and it
// needs a directory that takes new entries. In each of these cases the services must fall back to
// writing into the existing file.
TEST_F(PosixFilesTest, WritesInPlaceWhereNoReplacementCanWork) {
  struct Case {
    const char* shows;
    // Changes the system before the open. The lambdas below capture nothing, so they convert to
    // this plain function pointer.
    void (*arrange)(FakeSeam& seam);
  };
  const Case cases[] = {
      {"a second hard link",
       [](FakeSeam& seam) { seam.add_hard_link("/game/player.dat", "/game/other.dat"); }},
      {"the temporary file cannot take the old owner",
       [](FakeSeam& seam) {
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
         seam.add_failure_rule([](const SeamRecord& r) {
           // Either flag is enough for the refusal, so both kinds of temporary file, unnamed and
           // named, are turned down, while the open of the existing file still works.
           return r.call == SeamCall::kOpen && (r.flags & (kOpenCreate | kOpenUnnamed)) != 0
                      ? EACCES
                      : 0;
         });
       }},
      {"the directory refuses the named temporary file",
       [](FakeSeam& seam) {
         // Without unnamed files the services go on to a named temporary file, and the rule below
         // refuses that one. This reaches the second step of the fallback, which the case above
         // does not tell apart.
         seam.set_unnamed_files(false);
         seam.add_failure_rule([](const SeamRecord& r) {
           return r.call == SeamCall::kOpen && (r.flags & kOpenCreate) != 0 ? EPERM : 0;
         });
       }},
  };
  for (const Case& c : cases) {
    // A system for each case, since links and failure rules would otherwise carry over into the
    // next one.
    FakeSeam seam;
    PosixFiles files(seam);
    seam.add_file("/game/player.dat", "old contents", 0640);
    // An owner and a group other than the defaults, so that a lost owner would show in the status
    // checked at the end.
    seam.set_owner("/game/player.dat", 7, 8);
    c.arrange(seam);
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone) << c.shows;
    std::size_t stored = 0;
    const std::vector<std::uint8_t> data = bytes_of("new");
    // The zero-byte write cuts the old text at position 0. Without it, "new" over "old contents"
    // would leave "new contents".
    EXPECT_EQ(files.write(handle, nullptr, 0, &stored), HostError::kNone);
    EXPECT_EQ(files.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    // The text goes in at the close, all at once, and is synced before the close returns.
    EXPECT_EQ(seam.contents("/game/player.dat"), "old contents") << c.shows;
    // From here the records hold the calls of the close alone. Read from their end, the sync comes
    // just before the descriptor is closed, so nothing is written after it.
    seam.clear_records();
    EXPECT_EQ(files.close(handle), HostError::kNone);
    EXPECT_EQ(seam.records().back().call, SeamCall::kClose) << c.shows;
    EXPECT_EQ(seam.records()[seam.records().size() - 2].call, SeamCall::kFsync) << c.shows;
    EXPECT_EQ(seam.contents("/game/player.dat"), "new") << c.shows;
    // Owner and mode stand because the inode is the same one. The loop below checks that a
    // temporary file begun before the fallback was removed again.
    const FileStatus status = *seam.status("/game/player.dat");
    EXPECT_EQ(status.owner, 7u);
    EXPECT_EQ(status.mode, 0640u);
    for (const std::string& name : seam.names_in("/game")) {
      EXPECT_FALSE(is_replacement_name(name)) << c.shows;
    }
    EXPECT_EQ(seam.open_file_descriptors(), 0u) << c.shows;
  }
}

TEST_F(PosixFilesTest, ZeroByteWriteCutsAtTheCurrentPosition) {
  seam_.add_file("/game/a.dat", "0123456789");
  seam_.add_hard_link("/game/a.dat", "/game/b.dat");  // written in place
  const std::vector<std::uint8_t> data = bytes_of("ab");
  std::size_t stored = 0;
  // The same two bytes go in both times. Without the cut the rest of the old text stays, "ab" and
  // then "23456789"; with it the file ends at position 2.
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
TEST_F(PosixFilesTest, FullDiskUnderAnInPlaceWriteKeepsTheOldText) {
  for (const bool reserving : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.add_file("/game/a.dat", "old text");
    seam.add_hard_link("/game/a.dat", "/game/b.dat");  // written in place
    // The old text has 8 bytes and the new one 18, more than the 12 the disk may hold, so the
    // longer text cannot fit in either round.
    seam.set_disk_capacity(12);
    if (!reserving) {
      // EOPNOTSUPP is the file system saying that it cannot reserve, not that the disk is full, so
      // the close must go on to its other way of claiming the room.
      seam.add_failure_rule(
          [](const SeamRecord& r) { return r.call == SeamCall::kReserve ? EOPNOTSUPP : 0; });
    }
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\A.DAT", &handle), HostError::kNone);
    const std::vector<std::uint8_t> data = bytes_of("a much longer text");
    std::size_t stored = 0;
    // Both writes succeed because the text is held until the close. The full disk can only be told
    // there, so a caller must look at the result of the close.
    ASSERT_EQ(files.write(handle, nullptr, 0, &stored), HostError::kNone);
    ASSERT_EQ(files.write(handle, data.data(), data.size(), &stored), HostError::kNone);
    EXPECT_EQ(files.close(handle), HostError::kDiskFull) << reserving;
    EXPECT_EQ(seam.contents("/game/a.dat"), "old text") << reserving;
    EXPECT_EQ(seam.open_file_descriptors(), 0u);
  }
}

// Where the file system cannot reserve, the part beyond the old text goes in first; a failure of
// the text's write from the start that follows takes that part off again, so the old text stands.
TEST_F(PosixFilesTest, AFailedInPlaceWriteAfterItsLongerPartKeepsTheOldText) {
  FakeSeam seam;
  PosixFiles files(seam);
  seam.add_file("/game/a.dat", "old text");
  seam.add_hard_link("/game/a.dat", "/game/b.dat");  // written in place
  int writes = 0;
  seam.add_failure_rule([&](const SeamRecord& r) {
    if (r.call == SeamCall::kReserve) return EOPNOTSUPP;
    // The counter goes up only for kWriteAt, as && stops at other calls. The first such write puts
    // in the 10 bytes beyond the old 8, and the second, from the start of the file, gets the
    // error. The old text is thus still whole when the close cuts the file back to 8 bytes.
    return r.call == SeamCall::kWriteAt && ++writes == 2 ? EIO : 0;
  });
  Handle handle = -1;
  ASSERT_EQ(files.open_for_writing("C:\\GAME\\A.DAT", &handle), HostError::kNone);
  const std::vector<std::uint8_t> data = bytes_of("a much longer text");
  std::size_t stored = 0;
  ASSERT_EQ(files.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  // The class follows the system's error: EIO gives a read/write fault where ENOSPC gives a full
  // disk.
  EXPECT_EQ(files.close(handle), HostError::kReadWriteFault);
  EXPECT_EQ(seam.contents("/game/a.dat"), "old text");
}

TEST_F(PosixFilesTest, DestroyingFilesDiscardsOpenReplacements) {
  seam_.add_file("/game/player.dat", "old");
  {
    // Goes out of scope with the handle neither closed nor abandoned, so the destructor alone has
    // to give back the descriptors and remove the temporary file.
    PosixFiles files(seam_);
    Handle handle = -1;
    ASSERT_EQ(files.open_for_writing("C:\\GAME\\PLAYER.DAT", &handle), HostError::kNone);
  }
  EXPECT_EQ(seam_.names_in("/game"), std::vector<std::string>{"player.dat"});
  EXPECT_EQ(seam_.open_file_descriptors(), 0u);
}

// The same system error can mean different things to the host, depending on the kind of file and
// on the step that failed. The steps below bring the errors about one at a time and clear the
// rules in between.
TEST_F(PosixFilesTest, ErrorClassesDependOnTheStep) {
  seam_.add_directory("/game");
  seam_.add_failure_rule([](const SeamRecord& r) {
    return r.call == SeamCall::kOpen && (r.flags & kOpenCreate) != 0 ? ENOSPC : 0;
  });
  EXPECT_EQ(write_file("C:\\GAME\\NEW.DAT", {}), HostError::kDiskFull);  // no inode
  seam_.clear_failures();

  seam_.add_file("/game/old.dat", "old");
  // The second link forces the write in place, so the text reaches the file by kWriteAt at the
  // close. That is why the write itself succeeds under the rule below and the error comes from the
  // close.
  seam_.add_hard_link("/game/old.dat", "/game/twin.dat");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\OLD.DAT", &handle), HostError::kNone);
  seam_.add_failure_rule(
      [](const SeamRecord& r) { return r.call == SeamCall::kWriteAt ? ENOSPC : 0; });
  std::size_t stored = 1;
  const std::vector<std::uint8_t> data = bytes_of("x");
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  EXPECT_EQ(files_.close(handle), HostError::kDiskFull);
  EXPECT_EQ(seam_.contents("/game/old.dat"), "old");
  seam_.clear_failures();

  // A device whose writes are refused: no disk is full.
  seam_.add_device("/game/full", MemoryDevice::kFull);
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\FULL", &handle), HostError::kNone);
  // A device gets its bytes at the write itself, so the refusal is told here and does not wait for
  // the close as with the file above.
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kOther);
  files_.abandon(handle);

  // EMFILE means that the process has no descriptor left. It fails each open the lookup or the
  // file itself needs, and the host is told that no handle is free, not that the file is missing.
  seam_.add_failure_rule(
      [](const SeamRecord& r) { return r.call == SeamCall::kOpen ? EMFILE : 0; });
  EXPECT_EQ(files_.open_for_reading("C:\\GAME\\OLD.DAT", &handle), HostError::kNoFreeHandle);
}

TEST_F(PosixFilesTest, ShortWriteIsNoError) {
  seam_.add_directory("/game");
  ASSERT_EQ(write_file("C:\\GAME\\NEW.DAT", {}), HostError::kNone);
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing("C:\\GAME\\NEW.DAT", &handle), HostError::kNone);
  // The limit comes after the open, so the open succeeds and the writes meet the full disk.
  seam_.set_disk_capacity(3);
  const std::vector<std::uint8_t> data = bytes_of("12345");
  std::size_t stored = 0;
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kNone);
  // Three of the five bytes fit, and the call still reports success, so the caller must compare
  // the count. Only the next write, which can store nothing at all, is an error.
  EXPECT_EQ(stored, 3u);
  EXPECT_EQ(files_.write(handle, data.data(), data.size(), &stored), HostError::kDiskFull);
  files_.abandon(handle);
}

// Tests for native paths, which are taken as spelled, over a system of their own with a page to
// replace and an empty directory for new files.
class NativeFilesTest : public ::testing::Test {
 protected:
  NativeFilesTest() {
    seam_.add_file("/var/www/Index.HTML", "old page");
    seam_.add_directory("/srv/gt/archive");
    // Relative paths start here: archive/link in a test is /srv/gt/archive/link.
    seam_.set_working_directory("/srv/gt");
  }

  // Writes `text` through a handle and closes it.
  HostFailure write_and_close(Handle handle, const std::string& text) {
    return write_and_close(files_, handle, text);
  }
  // Takes the services as an argument for tests that build a second PosixFiles. A failed write
  // returns at once and leaves the handle open, to be discarded when the services are destroyed.
  // The count stored is not looked at, so a short write would pass as a success.
  static HostFailure write_and_close(Files& files, Handle handle, const std::string& text) {
    std::size_t stored = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (HostFailure error = files.write(handle, bytes, text.size(), &stored); error.failed()) {
      return error;
    }
    return files.close(handle);
  }

  FakeSeam seam_;
  // Declared after seam_ because it works on it: members are destroyed in reverse order, so open
  // replacements are discarded while the system still exists.
  PosixFiles files_{seam_};
};

TEST_F(NativeFilesTest, OpensAPathAsSpelled) {
  struct Case {
    const char* path;
    HostError reading;
    HostError output;
  };
  // A missing last component fails a read but is created for output, which is why the two columns
  // differ there. A missing directory fails both, since output does not create directories.
  const Case cases[] = {
      {"/var/www/Index.HTML", HostError::kNone, HostError::kNone},
      // No case-blind lookup and no 8.3 form: another spelling is another file.
      {"/var/www/index.html", HostError::kFileNotFound, HostError::kNone},
      {"/VAR/WWW/Index.HTML", HostError::kPathNotFound, HostError::kPathNotFound},
      {"/var/nowhere/x.html", HostError::kPathNotFound, HostError::kPathNotFound},
      {"/var/www", HostError::kAccessDenied, HostError::kAccessDenied},
      {"archive/a-long-name.standings.json", HostError::kFileNotFound, HostError::kNone},
  };
  for (const Case& c : cases) {
    Handle handle = -1;
    // Reading comes first, because the output open creates the file and a read after it would find
    // the name.
    EXPECT_EQ(files_.open_native_for_reading(c.path, &handle), c.reading) << c.path;
    if (c.reading == HostError::kNone) files_.close(handle);
    EXPECT_EQ(files_.open_native_for_output(c.path, &handle), c.output) << c.path;
    if (c.output == HostError::kNone) files_.abandon(handle);
  }
  // A name that did not exist keeps the spelling typed, and stays empty after an abandon.
  EXPECT_EQ(seam_.contents("/srv/gt/archive/a-long-name.standings.json"), "");
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "old page");
}

TEST_F(NativeFilesTest, OutputReplacesTheFileAtItsClose) {
  Handle handle = -1;
  ASSERT_EQ(files_.open_native_for_output("/var/www/Index.HTML", &handle), HostError::kNone);
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>("new"), 3, &stored),
            HostError::kNone);
  // Until the close, readers of the path see the old page; the new text is kept apart from it.
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "old page");
  ASSERT_EQ(files_.close(handle), HostError::kNone);
  // The loss comes right after the close, so the close must have put both the text and the rename
  // on disk before it returned.
  seam_.crash(CrashKind::kPowerLoss);
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "new");
  EXPECT_EQ(seam_.names_in("/var/www"), std::vector<std::string>{"Index.HTML"});
}

// A new file never takes the place of an entry, and is on disk with its name once closed; one
// that fails before its close is gone.
TEST_F(NativeFilesTest, CreatesNewFilesOnly) {
  seam_.add_symbolic_link("/srv/gt/archive/link", "/var/www/Index.HTML");
  Handle handle = -1;
  // A plain file, a symbolic link and a directory each take the name. The link counts as an entry
  // itself and is not followed, or the page it leads to would be written.
  for (const char* taken : {"/var/www/Index.HTML", "archive/link", "/var/www"}) {
    EXPECT_EQ(files_.create_native(taken, &handle), HostError::kNameTaken) << taken;
  }
  EXPECT_EQ(files_.create_native("/var/none/x", &handle), HostError::kPathNotFound);
  EXPECT_EQ(seam_.contents("/var/www/Index.HTML"), "old page");

  ASSERT_EQ(files_.create_native("archive/player-1.dat", &handle), HostError::kNone);
  ASSERT_EQ(write_and_close(handle, "roster"), HostError::kNone);
  seam_.crash(CrashKind::kPowerLoss);
  EXPECT_EQ(seam_.contents("/srv/gt/archive/player-1.dat"), "roster");

  // The run after the crash.
  PosixFiles files(seam_);
  ASSERT_EQ(files.create_native("archive/player-2.dat", &handle), HostError::kNone);
  // An abandoned new file leaves nothing behind, unlike an abandoned output to a missing name,
  // which stays as an empty file.
  files.abandon(handle);
  EXPECT_FALSE(seam_.exists("/srv/gt/archive/player-2.dat"));

  // A close that cannot put the file on disk removes it.
  ASSERT_EQ(files.create_native("archive/player-3.dat", &handle), HostError::kNone);
  // Set after the create, so that the failure falls on the sync at the close.
  seam_.add_failure_rule(
      [](const SeamRecord& call) { return call.call == SeamCall::kFsync ? EIO : 0; });
  EXPECT_NE(write_and_close(files, handle, "roster"), HostError::kNone);
  EXPECT_FALSE(seam_.exists("/srv/gt/archive/player-3.dat"));
}

// While it is written, the new file has no name under which another could take it for whole:
// a run that dies before the close leaves no file of that name, and a name taken in the meantime
// is never replaced.
TEST_F(NativeFilesTest, NewFileBearsItsNameOnlyOnceWhole) {
  // Run with unnamed temporary files and without them: in the second round the text lies under a
  // temporary name, and the rules for the final name must hold all the same.
  for (const bool unnamed : {true, false}) {
    FakeSeam seam;
    PosixFiles files(seam);
    seam.set_unnamed_files(unnamed);
    seam.add_directory("/srv/gt/archive");
    seam.set_working_directory("/srv/gt");
    Handle handle = -1;
    ASSERT_EQ(files.create_native("archive/player-1.dat", &handle), HostError::kNone);
    std::size_t stored = 0;
    ASSERT_EQ(files.write(handle, reinterpret_cast<const std::uint8_t*>("roster"), 6, &stored),
              HostError::kNone);
    EXPECT_FALSE(seam.exists("/srv/gt/archive/player-1.dat")) << unnamed;
    seam.crash(CrashKind::kNamesKept);
    EXPECT_FALSE(seam.exists("/srv/gt/archive/player-1.dat")) << unnamed;

    // A second system for the race, as the first has crashed. The other file appears between the
    // create, which found the name free, and the close, so only the close can notice it.
    FakeSeam racing;
    PosixFiles racing_files(racing);
    racing.set_unnamed_files(unnamed);
    racing.add_directory("/srv/gt/archive");
    racing.set_working_directory("/srv/gt");
    ASSERT_EQ(racing_files.create_native("archive/player-1.dat", &handle), HostError::kNone);
    racing.add_file("/srv/gt/archive/player-1.dat", "another's");
    // A plain rename would replace the other's file without a word. The name must be given in a
    // way that fails if it exists, and the temporary file must then go as well.
    EXPECT_EQ(racing_files.close(handle), HostError::kNameTaken) << unnamed;
    EXPECT_EQ(racing.contents("/srv/gt/archive/player-1.dat"), "another's") << unnamed;
    EXPECT_EQ(racing.names_in("/srv/gt/archive"), std::vector<std::string>{"player-1.dat"});
  }
}

// The check of an output, as a user other than root: what the mode bits settle is told as the
// open or the creation would be told the system's refusal, and what they leave open (an access
// list could give it) is left to the open. Nothing is made.
TEST_F(NativeFilesTest, TheCheckTellsWhatTheBitsKeepThisUserFromWriting) {
  constexpr std::uint32_t kUser = 1000;
  constexpr std::uint32_t kOther = 2000;
  struct Case {
    const char* what;
    std::uint32_t owner;
    std::uint32_t folder_mode;
    std::uint32_t file_mode;  // 0: no file
    HostError output;
    HostError new_file;  // check_new_native of a free name in the folder
    const char* reason;  // null: nothing noted
  };
  // The system applies the first class that fits. An owner is judged by the owner's bits alone, so
  // 0464 refuses its owner although the group may write. For another's file with 0664 the user may
  // be in the group, so the check leaves the answer to the open. Making a file needs both write
  // and search on the folder: 0766 gives others 6, which lacks the search bit.
  const Case cases[] = {
      {"the user's own file and folder", kUser, 0755, 0644, HostError::kNone, HostError::kNone,
       nullptr},
      {"the user's own file without its owner's write bit", kUser, 0755, 0464,
       HostError::kAccessDenied, HostError::kNone, "Permission denied"},
      {"another's file that only its owner may write", kOther, 0777, 0644, HostError::kAccessDenied,
       HostError::kNone, "Permission denied"},
      {"another's file that its group may write: the groups are the system's to tell", kOther, 0777,
       0664, HostError::kNone, HostError::kNone, nullptr},
      {"a new file in the user's folder without its write bit", kUser, 0555, 0,
       HostError::kAccessDenied, HostError::kAccessDenied, "Permission denied"},
      {"a new file in another's folder that others may not write", kOther, 0755, 0,
       HostError::kAccessDenied, HostError::kAccessDenied, "Permission denied"},
      {"a new file in another's folder that none but its owner may search", kOther, 0766, 0,
       HostError::kAccessDenied, HostError::kAccessDenied, "Permission denied"},
      {"a new file in a folder that its group may write", kOther, 0775, 0, HostError::kNone,
       HostError::kNone, nullptr},
      {"an existing file in a folder that takes no new file: written in place", kOther, 0555, 0666,
       HostError::kNone, HostError::kAccessDenied, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeam seam;
    seam.add_directory("/srv/gt/out", c.folder_mode);
    seam.set_owner("/srv/gt/out", c.owner, c.owner);
    if (c.file_mode != 0) {
      seam.add_file("/srv/gt/out/page.html", "old page", c.file_mode);
      seam.set_owner("/srv/gt/out/page.html", c.owner, c.owner);
    }
    seam.set_working_directory("/srv/gt");
    seam.set_identity(kUser, kUser);
    PosixFiles files(seam);

    // An existing file is judged by its own bits and a missing one by those of its folder. That is
    // why the last case passes for output while a new file in the same folder is refused.
    const HostFailure output = files.check_native_output("out/page.html");
    EXPECT_EQ(output, c.output);
    if (c.output != HostError::kNone) {
      EXPECT_EQ(output.host_file, "out/page.html");
      EXPECT_EQ(output.told(), c.reason);
      // Tells whether the refusal was about making a file or about opening one that exists.
      EXPECT_EQ(output.creating, c.file_mode == 0);
    }
    const HostFailure new_file = files.check_new_native("out/player-1.dat");
    EXPECT_EQ(new_file, c.new_file);
    if (c.new_file != HostError::kNone) {
      EXPECT_TRUE(new_file.creating);
    }
    EXPECT_TRUE(seam.mutations().empty());
  }

  // Root is kept from nothing by the bits; a host path's new file is told by the name it would
  // be made with.
  FakeSeam seam;
  seam.add_directory("/srv/gt/out", 0555);
  seam.set_working_directory("/srv/gt");
  // Built and asked before the identity changes below. The folder with mode 0555 has no write bit,
  // yet root passes.
  PosixFiles as_root(seam);
  EXPECT_EQ(as_root.check_output("C:\\SRV\\GT\\OUT\\PAGE.HTM"), HostError::kNone);
  seam.set_identity(kUser, kUser);
  PosixFiles as_user(seam);
  const HostFailure refused = as_user.check_output("C:\\SRV\\GT\\OUT\\PAGE.HTM");
  EXPECT_EQ(refused, HostError::kAccessDenied);
  // The failure carries the native path: the directories as found on disk and the missing PAGE.HTM
  // in lower case, just as a create would spell it.
  EXPECT_EQ(refused.host_file, "/srv/gt/out/page.htm");
}

// The check of a new file answers as the create would, and makes nothing: the name taken by any
// entry, a missing folder, a free name.
TEST_F(NativeFilesTest, TheCheckOfANewFileAnswersAsTheCreate) {
  // The link's target does not exist, but the link itself still takes the name. A check that
  // followed links would wrongly find the name free.
  seam_.add_symbolic_link("/srv/gt/archive/link", "/nowhere");
  seam_.clear_records();
  for (const char* taken : {"/var/www/Index.HTML", "archive/link", "/var/www"}) {
    EXPECT_EQ(files_.check_new_native(taken), HostError::kNameTaken) << taken;
  }
  // The same path fails the create with the same class, and the failure names the path as the
  // caller gave it.
  const HostFailure missing = files_.check_new_native("/var/none/x");
  EXPECT_EQ(missing, HostError::kPathNotFound);
  EXPECT_EQ(missing.host_file, "/var/none/x");
  EXPECT_EQ(files_.check_new_native("archive/player-1.dat"), HostError::kNone);
  // Even the check that answers kNone leaves no file and no open descriptor, so the name is not
  // held: another may still take it before the create.
  EXPECT_TRUE(seam_.mutations().empty());
  EXPECT_EQ(seam_.open_file_descriptors(), 0u);
}

}  // namespace
}  // namespace host
