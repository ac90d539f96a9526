// The Windows file services with each of their Win32 calls failing in turn, and with the process
// killed at each call, in scratch directories under Wine: every file stays old or new and never
// goes missing, a run that reports success leaves it new, a run that lives through a failure
// leaves no temporary file, and the next complete run removes what a kill left.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/temporary_names.h"
#include "host/windows/files_windows.h"
#include "support/fault_win32_calls_windows.h"
#include "support/scratch_dir.h"

namespace host {
namespace {

using testing_support::FaultWin32Calls;
using testing_support::ScratchDir;

// What a folder holds: each name and its bytes (a directory as "<dir>").
using Contents = std::map<std::string, std::string>;

Contents contents_of(const ScratchDir& dir) {
  Contents contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    contents[name] = entry.is_directory() ? "<dir>" : dir.read(name);
  }
  return contents;
}

bool any_temporary(const Contents& contents) {
  return std::any_of(contents.begin(), contents.end(),
                     [](const auto& entry) { return is_replacement_name(entry.first); });
}

HostFailure write_all(WindowsFiles& files, Handle handle, const std::string& text) {
  std::size_t stored = 0;
  if (const HostFailure error = files.write(handle, nullptr, 0, &stored);
      error != HostError::kNone) {
    return error;
  }
  return files.write(handle, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                     &stored);
}

// Opens with `open`, writes `text` and closes, as a channel does; a failed write abandons.
HostFailure write_through(WindowsFiles& files, const std::function<HostFailure(Handle*)>& open,
                          const std::string& text) {
  Handle handle = -1;
  if (const HostFailure error = open(&handle); error != HostError::kNone) return error;
  if (const HostFailure error = write_all(files, handle, text); error != HostError::kNone) {
    files.abandon(handle);
    return error;
  }
  return files.close(handle);
}

struct Scenario {
  const char* what;
  Contents before;
  // The run, in the folder `dir` (a host path).
  std::function<HostFailure(WindowsFiles& files, const std::string& dir)> run;
  Contents after;  // what a complete run leaves
  // A second name that the first file of `before` gets, a hard link: it is written in place.
  const char* linked = nullptr;
  // A file that the run creates may also be left empty (a create, then a replacement), or must
  // be missing or whole (a new file that bears its name only once whole).
  bool created_may_be_empty = false;
};

const std::string kLongName = "a long roster name.dat";

std::vector<Scenario> scenarios() {
  const std::string roster = " 2 \r\nada\r\nlvl 1\r\n 7735 \r\nbob\r\nlvl 2\r\n 15 \r\n";
  const std::string emptied = " 0 \r\n";
  return {
      {"a replacement",
       {{"player.dat", roster}},
       [=](WindowsFiles& files, const std::string& dir) {
         return write_through(
             files, [&](Handle* h) { return files.open_for_writing(dir + "\\PLAYER.DAT", h); },
             emptied);
       },
       {{"player.dat", emptied}}},
      {"a guarded replacement, the file read first",
       {{"hiscore.dat", "G\r\n 1 \r\nx\r\n 1 \r\n"}},
       [](WindowsFiles& files, const std::string& dir) {
         Handle read = -1;
         if (const HostFailure error = files.open_for_reading(dir + "\\HISCORE.DAT", &read);
             error != HostError::kNone) {
           return error;
         }
         FileIdentity identity;
         const HostFailure identified = files.identify(read, &identity);
         files.close(read);
         if (identified != HostError::kNone) return identified;
         return write_through(
             files,
             [&](Handle* h) {
               const HostFailure error = files.open_for_writing(dir + "\\HISCORE.DAT", h);
               if (error == HostError::kNone) files.require_unchanged(*h, identity);
               return error;
             },
             "G\r\n 1 \r\nada\r\n 7735 \r\n");
       },
       {{"hiscore.dat", "G\r\n 1 \r\nada\r\n 7735 \r\n"}}},
      {"a file of a long name, replaced through its short name",
       {{kLongName, "old"}},
       [](WindowsFiles& files, const std::string& dir) -> HostFailure {
         wchar_t short_path[MAX_PATH];
         const std::wstring long_path = std::filesystem::path(dir + "\\" + kLongName).wstring();
         if (GetShortPathNameW(long_path.c_str(), short_path, MAX_PATH) == 0) {
           return HostError::kOther;
         }
         const std::string short_name = std::filesystem::path(short_path).filename().string();
         return write_through(
             files, [&](Handle* h) { return files.open_for_writing(dir + "\\" + short_name, h); },
             "new, under the long name");
       },
       {{kLongName, "new, under the long name"}}},
      {"a new file: created, then replaced",
       {},
       [](WindowsFiles& files, const std::string& dir) {
         return write_through(
             files, [&](Handle* h) { return files.open_for_output(dir + "\\BULLETIN.TXT", h); },
             "bulletin\r\n");
       },
       {{"bulletin.txt", "bulletin\r\n"}},
       nullptr,
       true},
      {"a file with two names, written in place with a longer text",
       {{"hiscore.dat", "old"}},
       [](WindowsFiles& files, const std::string& dir) {
         return write_through(
             files, [&](Handle* h) { return files.open_for_writing(dir + "\\HISCORE.DAT", h); },
             "a longer new text");
       },
       {{"hiscore.dat", "a longer new text"}},
       "hiscore.bak"},
      {"a new file of a native path",
       {},
       [](WindowsFiles& files, const std::string& dir) {
         return write_through(
             files, [&](Handle* h) { return files.create_native(dir + "\\copy.dat", h); },
             "the whole copy");
       },
       {{"copy.dat", "the whole copy"}}},
      {"a removal",
       {{"old.dat", "old"}},
       [](WindowsFiles& files, const std::string& dir) {
         return files.remove_native(dir + "\\old.dat");
       },
       {}},
  };
}

// Sets up a scenario's folder, the second name of its first file with it.
void lay_out(const Scenario& scenario, const ScratchDir& dir) {
  for (const auto& [name, bytes] : scenario.before) dir.write(name, bytes);
  if (scenario.linked != nullptr) {
    const std::wstring existing =
        std::filesystem::path(dir.file(scenario.before.begin()->first)).wstring();
    const std::wstring link = std::filesystem::path(dir.file(scenario.linked)).wstring();
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), existing.c_str(), nullptr));
  }
}

// A scenario's folder as the scratch directory shows it, the second name included.
Contents shown(const Scenario& scenario, const Contents& files) {
  Contents result = files;
  if (scenario.linked != nullptr) result[scenario.linked] = result[files.begin()->first];
  return result;
}

// Each file of the scenario holds its old bytes or its new ones; a file that the run creates
// may also be missing (or empty, where the scenario allows it), and a removed one missing.
void expect_old_or_new(const Scenario& scenario, const Contents& found, const std::string& where) {
  const Contents before = shown(scenario, scenario.before);
  const Contents after = shown(scenario, scenario.after);
  std::set<std::string> names;
  for (const auto& entry : before) names.insert(entry.first);
  for (const auto& entry : after) names.insert(entry.first);
  for (const auto& entry : found) {
    EXPECT_TRUE(names.contains(entry.first) || is_replacement_name(entry.first))
        << scenario.what << ", " << where << ": " << entry.first << " is nobody's";
  }
  for (const std::string& name : names) {
    const auto old_text = before.find(name);
    const auto new_text = after.find(name);
    const auto now = found.find(name);
    if (now == found.end()) {
      EXPECT_TRUE(old_text == before.end() || new_text == after.end())
          << scenario.what << ", " << where << ": " << name << " is missing";
      continue;
    }
    const bool old_bytes = old_text != before.end() && now->second == old_text->second;
    const bool new_bytes = new_text != after.end() && now->second == new_text->second;
    const bool created_empty =
        scenario.created_may_be_empty && old_text == before.end() && now->second.empty();
    EXPECT_TRUE(old_bytes || new_bytes || created_empty)
        << scenario.what << ", " << where << ": " << name << " holds \"" << now->second << "\"";
  }
}

struct Counted {
  int calls = 0;
  std::vector<FaultWin32Calls::Call> record;
};

Counted clean_run(const Scenario& scenario) {
  ScratchDir dir;
  lay_out(scenario, dir);
  FaultWin32Calls calls;
  {
    WindowsFiles files(calls);
    EXPECT_EQ(scenario.run(files, dir.path()), HostError::kNone) << scenario.what;
  }
  EXPECT_EQ(contents_of(dir), shown(scenario, scenario.after)) << scenario.what;
  return {calls.count(), calls.calls()};
}

// After whatever a failed or killed run left, a complete run succeeds and leaves the folder as a
// complete run does: no temporary file stays. A removal or a new file already made is made from
// the start again.
void expect_next_run_completes(const Scenario& scenario, const ScratchDir& dir,
                               const std::string& where) {
  for (const auto& [name, bytes] : scenario.before) {
    if (!dir.exists(name)) dir.write(name, bytes);
  }
  if (scenario.before.empty()) {
    for (const auto& entry : scenario.after) std::filesystem::remove(dir.file(entry.first));
  }
  {
    WindowsFiles files;
    EXPECT_EQ(scenario.run(files, dir.path()), HostError::kNone) << scenario.what << ", " << where;
  }
  EXPECT_EQ(contents_of(dir), shown(scenario, scenario.after))
      << scenario.what << ", " << where << ": the run after";
}

constexpr DWORD kErrors[] = {ERROR_IO_DEVICE,        ERROR_DISK_FULL,
                             ERROR_ACCESS_DENIED,    ERROR_SHARING_VIOLATION,
                             ERROR_NOT_SUPPORTED,    ERROR_CALL_NOT_IMPLEMENTED,
                             ERROR_INVALID_PARAMETER};

TEST(FilesSweepWindows, EachCallFailingInTurnLeavesEveryFileOldOrNew) {
  for (const Scenario& scenario : scenarios()) {
    const int calls = clean_run(scenario).calls;
    for (int call = 1; call <= calls; ++call) {
      for (const DWORD error : kErrors) {
        const std::string where =
            "call " + std::to_string(call) + " failing with " + std::to_string(error);
        ScratchDir dir;
        lay_out(scenario, dir);
        FaultWin32Calls faults;
        faults.fail_at(call, error);
        HostFailure result = HostError::kNone;
        {
          WindowsFiles files(faults);
          result = scenario.run(files, dir.path());
        }
        const Contents found = contents_of(dir);
        expect_old_or_new(scenario, found, where);
        if (result == HostError::kNone) {
          EXPECT_EQ(found, shown(scenario, scenario.after))
              << scenario.what << ", " << where << ": success leaves the files new";
        }
        EXPECT_FALSE(any_temporary(found)) << scenario.what << ", " << where;
        expect_next_run_completes(scenario, dir, where);
      }
    }
  }
}

TEST(FilesSweepWindows, AKillAtEachCallLeavesEveryFileOldOrNewAndTheNextRunCleansUp) {
  for (const Scenario& scenario : scenarios()) {
    const int calls = clean_run(scenario).calls;
    for (int call = 1; call <= calls + 1; ++call) {
      const std::string where = "killed at call " + std::to_string(call);
      ScratchDir dir;
      lay_out(scenario, dir);
      FaultWin32Calls faults;
      faults.kill_at(call);
      {
        WindowsFiles files(faults);
        scenario.run(files, dir.path());
      }
      expect_old_or_new(scenario, contents_of(dir), where);
      expect_next_run_completes(scenario, dir, where);
    }
  }
}

// The path is named to the system as the file is opened, and never again: everything after
// names one component in a held folder, so that a folder renamed or replaced meanwhile cannot
// redirect a write.
TEST(FilesSweepWindows, NoCallAfterTheOpeningNamesAPath) {
  ScratchDir dir;
  dir.write("player.dat", "old");
  FaultWin32Calls calls;
  WindowsFiles files(calls);
  Handle handle = -1;
  ASSERT_EQ(files.open_for_writing(dir.path() + "\\PLAYER.DAT", &handle), HostError::kNone);
  const int opening = calls.count();
  ASSERT_EQ(write_all(files, handle, "new"), HostError::kNone);
  ASSERT_EQ(files.close(handle), HostError::kNone);
  EXPECT_EQ(dir.read("player.dat"), "new");
  std::vector<std::string> paths;
  for (int i = 0; i < calls.count(); ++i) {
    const FaultWin32Calls::Call& call = calls.calls()[static_cast<std::size_t>(i)];
    EXPECT_EQ(call.name_at.find_first_of(L"\\/:"), std::wstring::npos)
        << "open_at takes one component, not " << std::filesystem::path(call.name_at).string();
    if (!call.path.empty()) {
      paths.push_back(std::to_string(i + 1) + " " + call.name);
      EXPECT_LE(i + 1, opening) << call.name << " names "
                                << std::filesystem::path(call.path).string()
                                << " after the opening";
    }
  }
  // The path made absolute, and the folder opened by it.
  EXPECT_EQ(paths, (std::vector<std::string>{"1 full_path", "2 open_path"}));
}

// Where the system renames no handle (the native renames unsupported), the rename by paths
// stands in, in one step that replaces all the same.
TEST(FilesSweepWindows, AFileSystemThatRenamesNoHandleStillReplacesInOneStep) {
  ScratchDir dir;
  dir.write("player.dat", "old");
  FaultWin32Calls calls;
  calls.refuse("set_native", ERROR_INVALID_FUNCTION);
  {
    WindowsFiles files(calls);
    ASSERT_EQ(write_through(
                  files,
                  [&](Handle* h) { return files.open_for_writing(dir.path() + "\\PLAYER.DAT", h); },
                  "new"),
              HostError::kNone);
  }
  EXPECT_EQ(contents_of(dir), (Contents{{"player.dat", "new"}}));
  const auto& record = calls.calls();
  EXPECT_TRUE(std::any_of(record.begin(), record.end(),
                          [](const auto& call) { return call.name == "move_file"; }));
}

}  // namespace
}  // namespace host
