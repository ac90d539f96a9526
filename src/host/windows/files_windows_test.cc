// Host file services over Win32, in scratch directories. Under Wine on a Unix file system these
// show what Wine can: its made-up short names, its sharing checks and its replacement calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/temporary_names.h"
#include "host/windows/files_windows.h"
#include "support/binary_run.h"
#include "support/fault_win32_calls_windows.h"
#include "support/scratch_dir.h"

namespace host {
namespace {

using testing_support::ScratchDir;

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
  std::string host(const std::string& name) const { return dir_.path() + "\\" + name; }

  HostFailure write_file(const std::string& path, const std::string& bytes) {
    return write_with(files_, path, bytes);
  }

  static HostFailure write_with(WindowsFiles& files, const std::string& path,
                                const std::string& bytes) {
    Handle handle = -1;
    HostFailure error = files.open_for_output(path, &handle);
    if (error != HostError::kNone) return error;
    std::size_t stored = 0;
    error = files.write(handle, nullptr, 0, &stored);
    if (error == HostError::kNone && !bytes.empty()) {
      error = files.write(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                          &stored);
    }
    if (error != HostError::kNone) {
      files.abandon(handle);
      return error;
    }
    return files.close(handle);
  }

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

  // The file's identity on its volume: a replacement gives the name another file.
  std::uint64_t file_index(const std::string& name) {
    const HANDLE opened = CreateFileW(wide(dir_.file(name)).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    EXPECT_TRUE(GetFileInformationByHandle(opened, &information)) << name;
    CloseHandle(opened);
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  }

  ScratchDir dir_;
  // The system's calls, and its random bytes or the numbers that a test chooses.
  testing_support::FaultWin32Calls calls_;
  WindowsFiles files_{calls_};
};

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
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"Player.Dat"});
  EXPECT_EQ(dir_.read("Player.Dat"), text);
}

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

TEST_F(FilesWindowsTest, CreatesInLowerCaseAndReplacesWhatItCreated) {
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_output(host("BULLETIN.ANS"), &handle), HostError::kNone);
  const std::uint64_t created = file_index("bulletin.ans");
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>("first"), 5, &stored),
            HostError::kNone);
  EXPECT_EQ(dir_.read("bulletin.ans"), "") << "created empty, whole once closed";
  ASSERT_EQ(files_.close(handle), HostError::kNone);
  EXPECT_EQ(dir_.read("bulletin.ans"), "first");
  EXPECT_NE(file_index("bulletin.ans"), created);
  ASSERT_EQ(write_file(host("BULLETIN.ANS"), "second, longer"), HostError::kNone);
  ASSERT_EQ(write_file(host("BULLETIN.ANS"), "third"), HostError::kNone);
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"bulletin.ans"});
  EXPECT_EQ(read_file(host("bulletin.ans")), "third") << "a write of nothing cuts the rest";
}

// Names that others have planted, or a random source that repeats itself or fails: the
// replacement draws names until one is free, and never writes the file in place for it. A
// planted file that nobody holds open is a dead writer's temporary file by its name, and goes.
TEST_F(FilesWindowsTest, TakenTemporaryNamesAreSkippedAndNeverLeadToWritingInPlace) {
  struct Row {
    const char* what;
    int planted;  // the names that counting up from 0 gives first
    std::function<std::optional<std::uint64_t>()> source;
    HostError expected;
  };
  const auto count_up = [] {
    return [next = std::uint64_t{0}]() mutable -> std::optional<std::uint64_t> { return next++; };
  };
  const Row rows[] = {
      {"128 names planted as files, read-only files, held files and directories", 128, count_up(),
       HostError::kNone},
      {"no random bytes: the names of the attempts' numbers, 100 planted", 100,
       [] { return std::nullopt; }, HostError::kNone},
      {"every name tried taken, by a file that another program holds", 3,
       [] { return std::uint64_t{2}; }, HostError::kDirectoryFull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDir dir;
    dir.write("hiscore.dat", "old");
    std::set<std::string> expected_names{"hiscore.dat"};
    std::vector<HANDLE> held;
    for (int i = 0; i < row.planted; ++i) {
      const std::string name = replacement_name(static_cast<std::uint64_t>(i));
      if (i % 4 != 0) expected_names.insert(name);
      if (i % 4 == 3) {
        std::filesystem::create_directory(dir.file(name));
        continue;
      }
      dir.write(name, "planted");
      if (i % 4 == 1) {
        ASSERT_TRUE(SetFileAttributesW(wide(dir.file(name)).c_str(), FILE_ATTRIBUTE_READONLY));
      } else if (i % 4 == 2) {
        held.push_back(CreateFileW(wide(dir.file(name)).c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(held.back(), INVALID_HANDLE_VALUE);
      }
    }
    calls_.choose_random(row.source);
    WindowsFiles files(calls_);  // a run of its own: each looks at its folder once
    EXPECT_EQ(write_with(files, dir.path() + "\\HISCORE.DAT", "new"), row.expected);
    calls_.choose_random(nullptr);
    for (const HANDLE handle : held) CloseHandle(handle);

    EXPECT_EQ(dir.read("hiscore.dat"), row.expected == HostError::kNone ? "new" : "old");
    const std::vector<std::string> names = names_in(dir.path());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected_names);
    for (int i = 0; i < row.planted; ++i) {
      const std::string name = replacement_name(static_cast<std::uint64_t>(i));
      if (i % 4 == 0 || i % 4 == 3) continue;
      EXPECT_EQ(dir.read(name), "planted") << name;
      SetFileAttributesW(wide(dir.file(name)).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  }
}

// Set for the writer that the test below starts: it dies with its replacement half written.
constexpr wchar_t kKilledWriter[] = L"GT_KILLED_WRITER";

TEST(KilledWriterTest, TheSystemRemovesTheTemporaryFileOfAWriterThatDies) {
  if (GetEnvironmentVariableW(kKilledWriter, nullptr, 0) > 0) {
    WindowsFiles files;
    Handle handle = -1;
    std::size_t stored = 0;
    const bool half_written = files.open_for_writing("PLAYER.DAT", &handle) == HostError::kNone &&
                              files.write(handle, reinterpret_cast<const std::uint8_t*>("half"), 4,
                                          &stored) == HostError::kNone;
    TerminateProcess(GetCurrentProcess(), half_written ? 3 : 1);
  }
  ScratchDir dir;
  dir.write("player.dat", "old");
  wchar_t program[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  ASSERT_TRUE(SetEnvironmentVariableW(kKilledWriter, L"1"));
  const testing_support::BinaryRun writer = testing_support::run_binary(
      std::filesystem::path(program).string(), {"--gtest_filter=KilledWriterTest.*"}, dir.path());
  SetEnvironmentVariableW(kKilledWriter, nullptr);
  EXPECT_EQ(writer.status, 3) << writer.output;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"player.dat"});
  EXPECT_EQ(dir.read("player.dat"), "old");
}

TEST_F(FilesWindowsTest, RefusesWhatItMustNotOpen) {
  dir_.write("locked.dat", "kept");
  ASSERT_TRUE(SetFileAttributesW(wide(dir_.file("locked.dat")).c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(dir_.file("sub"));
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_writing(host("LOCKED.DAT"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_output(host("LOCKED.DAT"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_reading(host("SUB"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_writing(host("SUB"), &handle), HostError::kAccessDenied);
  EXPECT_EQ(files_.open_for_reading(host("MISSING.DAT"), &handle), HostError::kFileNotFound);
  EXPECT_EQ(files_.open_for_reading(host("NODIR\\PLAYER.DAT"), &handle), HostError::kPathNotFound);
  EXPECT_EQ(files_.open_for_output(host("NODIR\\PLAYER.DAT"), &handle), HostError::kPathNotFound);
  // A path that ends in a separator names a directory.
  for (const char* name : {"SUB\\", "SUB/"}) {
    EXPECT_EQ(files_.open_for_reading(host(name), &handle), HostError::kAccessDenied) << name;
    EXPECT_EQ(files_.open_for_output(host(name), &handle), HostError::kAccessDenied) << name;
  }
  for (const char* name : {"LOCKED.DAT\\", "MISSING\\"}) {
    EXPECT_EQ(files_.open_for_reading(host(name), &handle), HostError::kPathNotFound) << name;
    EXPECT_EQ(files_.open_for_output(host(name), &handle), HostError::kPathNotFound) << name;
  }
  SetFileAttributesW(wide(dir_.file("locked.dat")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(dir_.read("locked.dat"), "kept");
}

TEST_F(FilesWindowsTest, AFileThatAnotherProcessHoldsIsASharingViolation) {
  dir_.write("player.dat", "held");
  const HANDLE held =
      CreateFileW(wide(dir_.file("player.dat")).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Handle handle = -1;
  EXPECT_EQ(files_.open_for_reading(host("PLAYER.DAT"), &handle), HostError::kSharingViolation);
  EXPECT_EQ(files_.open_for_writing(host("PLAYER.DAT"), &handle), HostError::kSharingViolation);
  CloseHandle(held);
}

// The check of an output meets what its open meets before anything is written, and changes
// nothing: the same class for each path, no file made, the old files' contents and times kept.
TEST_F(FilesWindowsTest, TheCheckOfAnOutputAnswersAsItsOpenAndChangesNothing) {
  dir_.write("player.dat", "kept");
  dir_.write("locked.dat", "kept");
  ASSERT_TRUE(SetFileAttributesW(wide(dir_.file("locked.dat")).c_str(), FILE_ATTRIBUTE_READONLY));
  std::filesystem::create_directory(dir_.file("sub"));
  dir_.write("held.dat", "kept");
  const HANDLE held = CreateFileW(wide(dir_.file("held.dat")).c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto written = std::filesystem::last_write_time(dir_.file("player.dat"));
  const struct {
    const char* name;
    HostError expected;
  } cases[] = {
      {"PLAYER.DAT", HostError::kNone},
      {"NEW.DAT", HostError::kNone},
      {"NUL", HostError::kNone},
      {"LOCKED.DAT", HostError::kAccessDenied},
      {"SUB", HostError::kAccessDenied},
      {"NODIR\\NEW.DAT", HostError::kPathNotFound},
      {"HELD.DAT", HostError::kSharingViolation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = names_in(dir_.path());
    EXPECT_EQ(files_.check_output(host(c.name)), c.expected);
    EXPECT_EQ(files_.check_native_output(dir_.file(c.name)), c.expected);
    EXPECT_EQ(names_in(dir_.path()), before);
    EXPECT_EQ(std::filesystem::last_write_time(dir_.file("player.dat")), written);
    Handle handle = -1;
    const HostFailure opened = files_.open_for_output(host(c.name), &handle);
    EXPECT_EQ(opened, c.expected);
    if (opened == HostError::kNone) files_.abandon(handle);
  }
  CloseHandle(held);
  SetFileAttributesW(wide(dir_.file("locked.dat")).c_str(), FILE_ATTRIBUTE_NORMAL);

  // A new file's check: the name taken by any entry, the missing folder, a free name.
  EXPECT_EQ(files_.check_new_native(dir_.file("player.dat")), HostError::kNameTaken);
  EXPECT_EQ(files_.check_new_native(dir_.file("sub")), HostError::kNameTaken);
  EXPECT_EQ(files_.check_new_native(dir_.file("nodir\\x.dat")), HostError::kPathNotFound);
  EXPECT_EQ(files_.check_new_native(dir_.file("player-1.dat")), HostError::kNone);
  EXPECT_FALSE(dir_.exists("player-1.dat"));
}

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
  EXPECT_EQ(files_.close(handle), HostError::kSharingViolation);
  CloseHandle(held);
  EXPECT_EQ(dir_.read("player.dat"), "old");
  EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"player.dat"});
}

// Shorter and longer: a longer text asks the file system to reserve its room first, which Wine
// does not implement; the reservation is skipped and the text goes in.
TEST_F(FilesWindowsTest, AFileWithSeveralNamesIsWrittenInPlace) {
  dir_.write("player.dat", "old contents");
  ASSERT_TRUE(CreateHardLinkW(wide(dir_.file("backup.dat")).c_str(),
                              wide(dir_.file("player.dat")).c_str(), nullptr));
  for (const std::string text : {"new", "a new text, longer than the old contents"}) {
    ASSERT_EQ(write_file(host("PLAYER.DAT"), text), HostError::kNone) << text;
    EXPECT_EQ(dir_.read("player.dat"), text);
    EXPECT_EQ(dir_.read("backup.dat"), text) << "both names keep naming one file";
  }
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"backup.dat", "player.dat"}));
}

// A replacement holds the folder that it found the file in: a folder renamed between the open
// and the close, with another put at its old path, cannot redirect the new contents there. Wine
// resolves a held folder by the path it had, so there the rename fails and the old file stays;
// Windows puts the new contents in the renamed folder.
TEST_F(FilesWindowsTest, AReplacementIsNotRedirectedByAFolderPutInPlaceOfItsOwn) {
  std::filesystem::create_directory(dir_.file("game"));
  dir_.write("game/player.dat", "old");
  Handle handle = -1;
  ASSERT_EQ(files_.open_for_writing(host("GAME\\PLAYER.DAT"), &handle), HostError::kNone);
  ASSERT_TRUE(MoveFileW(wide(dir_.file("game")).c_str(), wide(dir_.file("moved")).c_str()))
      << GetLastError();
  std::filesystem::create_directory(dir_.file("game"));
  dir_.write("game/player.dat", "planted");
  std::size_t stored = 0;
  ASSERT_EQ(files_.write(handle, reinterpret_cast<const std::uint8_t*>("new"), 3, &stored),
            HostError::kNone);
  const HostFailure closed = files_.close(handle);
  EXPECT_EQ(dir_.read("moved/player.dat"), closed == HostError::kNone ? "new" : "old");
  EXPECT_EQ(names_in(dir_.file("game")), std::vector<std::string>{"player.dat"});
  EXPECT_EQ(dir_.read("game/player.dat"), "planted");
  // Wine cannot remove the temporary file by the old path either; the next run there does.
  WindowsFiles next(calls_);
  Handle again = -1;
  ASSERT_EQ(next.open_for_writing(host("MOVED\\PLAYER.DAT"), &again), HostError::kNone);
  next.abandon(again);
  EXPECT_EQ(names_in(dir_.file("moved")), std::vector<std::string>{"player.dat"});
}

// The temporary files that a replacement finds in its folder: one that nobody holds open is a
// dead writer's and goes; one that a live writer holds, anything that is no file, and names that
// are nobody's temporary files stay. Once a run for each folder it writes.
TEST_F(FilesWindowsTest, ADeadWritersTemporaryFilesGoAndALiveWritersStay) {
  dir_.write("player.dat", "old");
  const std::string dead = replacement_name(0x1234);
  const std::string live = replacement_name(0x5678);
  const std::string folder = replacement_name(0x9abc);
  const std::string later = replacement_name(0xdef0);
  const std::vector<std::string> kept_names = {".gt~lock", ".gt~not-ours", ".gt~ABCD"};
  dir_.write(dead, "dead writer");
  dir_.write(live, "live writer");
  for (const std::string& name : kept_names) dir_.write(name, "nobody's");
  std::filesystem::create_directory(dir_.file(folder));
  const HANDLE writer = CreateFileW(wide(dir_.file(live)).c_str(), GENERIC_WRITE | DELETE, 0,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  ASSERT_EQ(write_file(host("PLAYER.DAT"), "new"), HostError::kNone);
  std::vector<std::string> expected = {"player.dat", live, folder};
  expected.insert(expected.end(), kept_names.begin(), kept_names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(dir_.path()), expected);
  CloseHandle(writer);
  dir_.write(later, "left after the first replacement");
  ASSERT_EQ(write_file(host("PLAYER.DAT"), "newer"), HostError::kNone);
  EXPECT_TRUE(dir_.exists(later)) << "one look at a folder a run";
  EXPECT_EQ(dir_.read("player.dat"), "newer");

  // A new file in another folder looks there.
  std::filesystem::create_directory(dir_.file("archive"));
  dir_.write("archive/" + dead, "dead writer");
  Handle handle = -1;
  ASSERT_EQ(files_.create_native(dir_.path() + "\\archive\\copy.dat", &handle), HostError::kNone);
  ASSERT_EQ(files_.close(handle), HostError::kNone);
  EXPECT_EQ(names_in(dir_.file("archive")), std::vector<std::string>{"copy.dat"});
}

// What the old file has beyond its contents goes to the new one: its own entries of access, its
// hidden and system attributes, and the archive attribute that tells a backup it changed.
TEST_F(FilesWindowsTest, AReplacementKeepsTheOldFilesAccessAndAttributes) {
  dir_.write("hiscore.dat", "old");
  const std::wstring path = wide(dir_.file("hiscore.dat"));
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_EQ(write_file(host("HISCORE.DAT"), "new"), HostError::kNone);
  EXPECT_EQ(dir_.read("hiscore.dat"), "new");
  const DWORD attributes = GetFileAttributesW(path.c_str());
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FilesWindowsTest, FindsAFileByTheShortNameThatTheSystemGivesIt) {
  dir_.write("a long roster name.dat", "roster");
  const std::wstring long_path = wide(dir_.file("a long roster name.dat"));
  wchar_t short_path[MAX_PATH];
  const DWORD length = GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string short_name = std::filesystem::path(short_path).filename().string();
  ASSERT_NE(short_name, "a long roster name.dat");
  EXPECT_EQ(read_file(host(short_name)), "roster") << short_name;
}

// CON needs a console, which a test run has not.
TEST_F(FilesWindowsTest, NulIsACharacterDeviceInAnyDirectory) {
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
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(FilesWindowsTest, KnowsTheCurrentDirectoryOfEachDrive) {
  ASSERT_TRUE(SetCurrentDirectoryW(wide(dir_.path()).c_str()));
  const char drive = files_.current_drive();
  EXPECT_EQ(drive, std::toupper(static_cast<unsigned char>(dir_.path()[0])));
  const std::optional<std::string> here = files_.current_directory(drive);
  ASSERT_TRUE(here.has_value());
  EXPECT_EQ(here->find(':'), std::string::npos);
  EXPECT_FALSE(here->starts_with("\\") || here->ends_with("\\")) << *here;
  EXPECT_TRUE(here->ends_with(dir_.path().substr(dir_.path().find_last_of('\\') + 1))) << *here;

  // Another drive's current directory is the one that the system keeps for it.
  const DWORD drives = GetLogicalDrives();
  char other = 0;
  for (char letter = 'C'; letter <= 'Z' && other == 0; ++letter) {
    if (letter != drive && (drives & (1u << (letter - 'A'))) != 0) other = letter;
  }
  if (other != 0) {
    const std::wstring variable{L'=', static_cast<wchar_t>(other), L':'};
    const std::wstring root{static_cast<wchar_t>(other), L':', L'\\'};
    ASSERT_TRUE(SetEnvironmentVariableW(variable.c_str(), root.c_str()));
    EXPECT_EQ(files_.current_directory(other), std::optional<std::string>(""));
    EXPECT_EQ(files_.current_directory(static_cast<char>(other + 32)),
              std::optional<std::string>(""));
  }

  char unknown = 0;
  for (char letter = 'Z'; letter >= 'A' && unknown == 0; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) unknown = letter;
  }
  ASSERT_NE(unknown, 0);
  EXPECT_EQ(files_.current_directory(unknown), std::nullopt);
  SetCurrentDirectoryW(L"C:\\");
}

// The lock of the working directory, as two runs in one directory take it: the second finds it
// held until the first has gone, and the lock file goes with the last holder.
TEST_F(FilesWindowsTest, OneHolderOfTheWorkingDirectorysLockAtATime) {
  ASSERT_TRUE(SetCurrentDirectoryW(wide(dir_.path()).c_str()));
  {
    auto first = std::make_unique<WindowsFiles>(calls_);
    ASSERT_EQ(first->lock_working_directory(), HostError::kNone);
    EXPECT_EQ(first->lock_working_directory(), HostError::kNone) << "held already";
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{directory_lock_name()});
    EXPECT_EQ(files_.lock_working_directory(), HostError::kSharingViolation);
    first.reset();
    EXPECT_EQ(files_.lock_working_directory(), HostError::kNone);
    WindowsFiles third(calls_);
    EXPECT_EQ(third.lock_working_directory(), HostError::kSharingViolation);
  }
  SetCurrentDirectoryW(L"C:\\");
}

TEST(FilesWindows, TheLockFileOfTheWorkingDirectoryGoesWithItsHolder) {
  ScratchDir dir;
  ASSERT_TRUE(SetCurrentDirectoryW(wide(dir.path()).c_str()));
  {
    WindowsFiles files;
    ASSERT_EQ(files.lock_working_directory(), HostError::kNone);
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
  SetCurrentDirectoryW(L"C:\\");
}

}  // namespace
}  // namespace host
