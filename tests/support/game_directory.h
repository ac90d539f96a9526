// A game directory on the in-memory system, and whole programs run in it: set up the files, run
// a program with its arguments, then look at the files, the standard output and the exit status.
#ifndef SUPPORT_GAME_DIRECTORY_H_
#define SUPPORT_GAME_DIRECTORY_H_

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/run_program.h"
#include "fake/fake_seam.h"
#include "host/posix/replacement.h"
#include "support/fake_program.h"

namespace testing_support {

// Names in the directory with their bytes.
using DirectoryFiles = std::map<std::string, std::string>;
// The bytes shown for an entry that is no regular file; set up, it makes a directory.
inline constexpr const char* kNotAFile = "<not a file>";

struct ProgramRun {
  int status = -1;     // the exit status
  std::string output;  // what the run wrote to standard output
  std::string error;   // what it wrote to standard error
};

class GameDirectory {
 public:
  static constexpr const char* kPath = kGamePath;

  explicit GameDirectory(const DirectoryFiles& files = {}) {
    set_up_game_directory(seam);
    for (const auto& [name, bytes] : files) {
      if (bytes == kNotAFile) {
        seam.add_directory(path(name));
      } else {
        seam.add_file(path(name), bytes);
      }
    }
  }

  static std::string path(const std::string& name) { return std::string(kPath) + "/" + name; }

  void write(const std::string& name, const std::string& bytes) {
    seam.add_file(path(name), bytes);
  }
  bool exists(const std::string& name) const { return seam.exists(path(name)); }

  ProgramRun run(const app::ProgramInfo& program, std::vector<std::string> arguments = {}) {
    const std::size_t start = seam.standard_output().size();
    const std::size_t error_start = seam.standard_error().size();
    ProgramRun result;
    result.status = app::run_program(seam, seam, std::move(arguments), program);
    result.output = seam.standard_output().substr(start);
    result.error = seam.standard_error().substr(error_start);
    return result;
  }

  // Every entry of the directory with its bytes, kNotAFile for one that is no regular file.
  DirectoryFiles files() const {
    DirectoryFiles result;
    for (const std::string& name : seam.names_in(kPath)) {
      result[name] = seam.contents(path(name)).value_or(kNotAFile);
    }
    return result;
  }

  // The same without the temporary files of replacements.
  DirectoryFiles files_without_temporaries() const {
    DirectoryFiles result = files();
    std::erase_if(result, [](const auto& entry) { return host::is_replacement_name(entry.first); });
    return result;
  }

  std::size_t temporaries() const { return files().size() - files_without_temporaries().size(); }

  std::string file(const std::string& name) const {
    return seam.contents(path(name)).value_or("<missing>");
  }

  host::FakeSeam seam;
};

}  // namespace testing_support

#endif  // SUPPORT_GAME_DIRECTORY_H_
