// Host file services over Win32, in scratch directories. Under Wine on a Unix file system these
// show what Wine can: its made-up short names, its sharing checks and its replacement calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/files_windows.h"
#include "host/replacement.h"
#include "host/seam_windows.h"
#include "support/scratch_dir.h"

namespace host {
namespace {

using testing_support::ScratchDir;

// Directory iteration has no set order, so the names are sorted to let a test compare the whole
// list at once. "." and ".." are not reported, so an empty directory gives an empty list.
std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::wstring wide(const std::string& text) { return std::filesystem::path(text).wstring(); }

class FilesWindowsTest : public ::testing::Test {
 protected:
  // The path handed to files_. Tests usually spell the name in another case than the entry on
  // disk, so the lookup has to match them.
  std::string host(const std::string& name) const { return dir_.path() + "\\" + name; }

  // Writes zero bytes before the text, which cuts a file opened in place to nothing; without that,
  // a shorter text would leave the old tail behind. Empty `bytes` therefore still empties the
  // file. A failed open leaves no handle to release, while a failed write gives its handle up
  // through abandon, not close.
  HostError write_file(const std::string& path, const std::string& bytes) {
    Handle handle = -1;
    HostError error = files_.open_for_output(path, &handle);
    if (error != HostError::kNone) return error;
    std::size_t stored = 0;
    error = files_.write(handle, nullptr, 0, &stored);
    if (error == HostError::kNone && !bytes.empty()) {
      error = files_.write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size(), &stored);
    }
    if (error != HostError::kNone) {
      files_.abandon(handle);
      return error;
    }
    return files_.close(handle);
  }

  // Gathers the file in pieces of up to 512 bytes until a read gives none, which marks the end.
  // The checks are EXPECTs because gtest's fatal assertions need a function that returns void.
  std::string read_file(const std::string& path) {
    Handle handle = -1;
    EXPECT_EQ(files_.open_for_reading(path, &handle), HostError::kNone) << path;
    std::string text;
    std::uint8_t buffer[512];
    std::size_t got = 0;
    do {
      EXPECT_EQ(files_.read(handle, buffer, sizeof buffer, &got), HostError::kNone);
      text.append(reinterpret_cast<const char*>(buffer), got);
    } while (got > 0);
    EXPECT_EQ(files_.close(handle), HostError::kNone);
    return text;
  }

  ScratchDir dir_;
  WindowsSeam seam_;
  // Built from seam_, so it has to stay declared after it; members are destroyed in reverse, and
  // files_ goes before the seam it was given.
  WindowsFiles files_{seam_};
};

// An existing file opened for writing is replaced only at close: until then the bytes are kept
// apart from it.
TEST_F(FilesWindowsTest, ReplacesAnExistingFileUnderItsOwnNameAndLeavesNoTemporary) {
  dir_.write("Player.Dat", "old");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing(host("PLAYER.DAT"), &handle), HostError::kNone);
  std::size_t stored = 0;
  const std::string text = "new contents";
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                         &stored),
            HostError::kNone);
  EXPECT_EQ(dir_.read("Player.Dat"), "old") << "the old file stays until the close";
  ASSERT_EQ(files_.close(handle), HostError::kNone);
  // One comparison checks two things: the entry keeps its mixed-case spelling though it was opened
  // in capitals, and nothing else is left beside it.
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"Player.Dat"});
  EXPECT_EQ(dir_.read("Player.Dat"), text);
}

// Here abandon ends the handle in place of close, so the byte already written never reaches the
// file.
TEST_F(FilesWindowsTest, AnAbandonedReplacementKeepsTheOldFile) {
  dir_.write("hiscore.dat", "old");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing(host("HISCORE.DAT"), &handle), HostError::kNone);
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>("x"), 1, &stored),
            HostError::kNone);
  files_.abandon(handle);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"hiscore.dat"});
  EXPECT_EQ(dir_.read("hiscore.dat"), "old");
}

// The texts are 5, 14 and 5 bytes long, so the last write is the shorter one. Without the cut,
// "third" over "second, longer" would read back as "thirdd, longer".
TEST_F(FilesWindowsTest, CreatesInLowerCaseAndWritesWhatItCreatedInPlace) {
  ASSERT_EQ(write_file(host("BULLETIN.ANS"), "first"), HostError::kNone);
  ASSERT_EQ(write_file(host("BULLETIN.ANS"), "second, longer"), HostError::kNone);
  ASSERT_EQ(write_file(host("BULLETIN.ANS"), "third"), HostError::kNone);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"bulletin.ans"});
  EXPECT_EQ(read_file(host("bulletin.ans")), "third") << "a write of nothing cuts the rest";
}

TEST_F(FilesWindowsTest, RefusesWhatItMustNotOpen) {
  dir_.write("locked.dat", "kept");
  ASSERT_TRUE(SetFileAttributesW(wide(dir_.file("locked.dat")).c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(dir_.file("sub"));
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_writing(host("LOCKED.DAT"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.create(host("LOCKED.DAT")), HostError::kAccessDenied);
  // A directory is refused as access denied, for reading as for writing, and not as a missing
  // file.
  EXPECT_EQ(files_.open_for_reading(host("SUB"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_writing(host("SUB"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_reading(host("MISSING.DAT"), &handle), HostError::kFileNotFound);
  // A missing directory on the way is told apart from a missing last component, which the line
  // above reports as kFileNotFound.
  EXPECT_EQ(files_.open_for_reading(host("NODIR\\PLAYER.DAT"), &handle), HostError::kPathNotFound);
  EXPECT_EQ(files_.create(host("NODIR\\PLAYER.DAT")), HostError::kPathNotFound);
  // A path that ends in a separator names a directory.
  for (const char* name : {"SUB\\", "SUB/"}) {
    EXPECT_EQ(files_.open_for_reading(host(name), &handle), HostError::kAccessDenied) << name;
    EXPECT_EQ(files_.open_for_output(host(name), &handle), HostError::kAccessDenied) << name;
  }
  // With a separator at the end, a plain file and a missing name are both a path that does not
  // exist. Opening for output creates nothing in that case either.
  for (const char* name : {"LOCKED.DAT\\", "MISSING\\"}) {
    EXPECT_EQ(files_.open_for_reading(host(name), &handle), HostError::kPathNotFound) << name;
    EXPECT_EQ(files_.open_for_output(host(name), &handle), HostError::kPathNotFound) << name;
  }
  // Windows does not delete a read-only file, so the attribute must go before the directory can be
  // removed. The checks since it was set are EXPECTs, so this line runs even if one fails.
  SetFileAttributesW(wide(dir_.file("locked.dat")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir_.read("locked.dat"), "kept");
}

TEST_F(FilesWindowsTest, AFileThatAnotherProcessHoldsIsASharingViolation) {
  dir_.write("player.dat", "held");
  // Win32 checks sharing between handles, not processes, so a second handle of the test can stand
  // in for another program. A share mode of 0 excludes every other open, for reading too.
  const HANDLE held =
      CreateFileW(wide(dir_.file("player.dat")).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_reading(host("PLAYER.DAT"), &handle), HostError::kSharingViolation);
  EXPECT_EQ(files_.open_for_writing(host("PLAYER.DAT"), &handle), HostError::kSharingViolation);
  CloseHandle(held);
}

// The order matters: the file is opened for writing while nobody holds it, so the refusal can come
// only at close, when the replacement needs the old file out of the way.
TEST_F(FilesWindowsTest, AReplacementThatTheHolderOfTheFileRefusesKeepsTheOldFile) {
  dir_.write("player.dat", "old");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing(host("PLAYER.DAT"), &handle), HostError::kNone);
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>("new"), 3, &stored),
            HostError::kNone);
  // The game opens the file meanwhile, sharing reads and writes but not its removal.
  const HANDLE held =
      CreateFileW(wide(dir_.file("player.dat")).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The holder did not pass FILE_SHARE_DELETE, so the old file cannot be replaced under it. The
  // new contents are given up and the failure is reported here.
  EXPECT_EQ(files_.close(handle), HostError::kSharingViolation);
  CloseHandle(held);
  EXPECT_EQ(dir_.read("player.dat"), "old");
  // Wine's ReplaceFileW may leave a backup of its own; none of ours stays.
  for (const std::string& name : names_in(dir_.path())) {
    EXPECT_FALSE(name.starts_with(kReplacementPrefix)) << name;
  }
}

// A replacement would put a new file under one name and leave the other naming the old one, so a
// file with a second hard link is written in place. The cut shows here too: without it, "new" over
// "old contents" would give "new contents".
TEST_F(FilesWindowsTest, AFileWithSeveralNamesIsWrittenInPlace) {
  dir_.write("player.dat", "old contents");
  ASSERT_TRUE(CreateHardLinkW(wide(dir_.file("backup.dat")).c_str(),
                              wide(dir_.file("player.dat")).c_str(), nullptr));
  ASSERT_EQ(write_file(host("PLAYER.DAT"), "new"), HostError::kNone);
  EXPECT_EQ(dir_.read("player.dat"), "new");
  EXPECT_EQ(dir_.read("backup.dat"), "new") << "both names keep naming one file";
}

TEST_F(FilesWindowsTest, FindsAFileByTheShortNameThatTheSystemGivesIt) {
  dir_.write("a long roster name.dat", "roster");
  const std::wstring long_path = wide(dir_.file("a long roster name.dat"));
  wchar_t short_path[MAX_PATH];
  // The system shortens the whole path, and a result of 0 means that it failed. Only the last
  // component is kept, to be looked up under the directory's usual path.
  const DWORD length = GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string short_name = std::filesystem::path(short_path).filename().string();
  // Where a volume keeps no short names the call gives the long name back, and the lookup below
  // would then prove nothing.
  ASSERT_NE(short_name, "a long roster name.dat");
  EXPECT_EQ(read_file(host(short_name)), "roster") << short_name;
}

// CON needs a console, which a test run has not.
TEST_F(FilesWindowsTest, NulIsACharacterDeviceInAnyDirectory) {
  // The device is known by the part before the dot, in any case, so an extension does not turn it
  // into a disk file.
  for (const std::string name : {"NUL", "nul.txt", "Nul.Dat"}) {
    Handle handle = -1;
    ASSERT_EQ(files_.open_for_writing(host(name), &handle), HostError::kNone) << name;
    bool character_device = false;
    EXPECT_EQ(files_.device_information(handle, &character_device), HostError::kNone);
    EXPECT_TRUE(character_device) << name;
    std::size_t stored = 0;
    EXPECT_EQ(files_.write(handle, nullptr, 0, &stored), HostError::kNone) << name;
    EXPECT_EQ(files_.close(handle), HostError::kNone);
  }
  // Had any of the names been taken for a file, it would be listed here.
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(FilesWindowsTest, KnowsTheCurrentDirectoryOfEachDrive) {
  // The current directory belongs to the whole process, so this affects everything that runs until
  // the last line of the test sets it elsewhere.
  ASSERT_TRUE(SetCurrentDirectoryW(wide(dir_.path()).c_str()));
  const char drive = files_.current_drive();
  EXPECT_EQ(drive, std::toupper(static_cast<unsigned char>(dir_.path()[0])));
  const std::optional<std::string> here = files_.current_directory(drive);
  ASSERT_TRUE(here.has_value());
  // The directory comes without its drive and without a separator at either end: C:\tmp\abc would
  // be told as tmp\abc.
  EXPECT_EQ(here->find(':'), std::string::npos);
  EXPECT_FALSE(here->starts_with("\\") || here->ends_with("\\")) << *here;
  // Only the last component is compared, so the spelling of the directories above it does not
  // matter.
  EXPECT_TRUE(here->ends_with(dir_.path().substr(dir_.path().find_last_of('\\') + 1))) << *here;

  // Another drive's current directory is the one that the system keeps for it.
  const DWORD drives = GetLogicalDrives();
  // Bit 0 of the mask is drive A, so 'C' tests bit 2. `other` stays 0 on a machine with no second
  // drive from C to Z, and the checks on it are then skipped.
  char other = 0;
  for (char letter = 'C'; letter <= 'Z' && other == 0; ++letter) {
    if (letter != drive && (drives & (1u << (letter - 'A'))) != 0) other = letter;
  }
  if (other != 0) {
    // Windows keeps the current directory of each drive in an environment variable named like
    // "=D:". Setting it to the root makes the expected answer known: an empty string, which is a
    // found directory and differs from nullopt.
    const std::wstring variable{L'=', static_cast<wchar_t>(other), L':'};
    const std::wstring root{static_cast<wchar_t>(other), L':', L'\\'};
    ASSERT_TRUE(SetEnvironmentVariableW(variable.c_str(), root.c_str()));
    EXPECT_EQ(files_.current_directory(other), std::optional<std::string>(""));
    // Adding 32 gives the lower-case ASCII letter, 'D' (68) becoming 'd' (100), so the drive is
    // accepted in either case.
    EXPECT_EQ(files_.current_directory(static_cast<char>(other + 32)),
              std::optional<std::string>(""));
  }

  // Searched from Z down for a letter that no drive has; with all 26 in use the test fails at the
  // assertion, having nothing to ask about.
  char unknown = 0;
  for (char letter = 'Z'; letter >= 'A' && unknown == 0; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) unknown = letter;
  }
  ASSERT_NE(unknown, 0);
  EXPECT_EQ(files_.current_directory(unknown), std::nullopt);
  // Windows will not remove a directory that is a process's current one, so the test steps out of
  // the scratch directory.
  SetCurrentDirectoryW(L"C:\\");
}

}  // namespace
}  // namespace host
