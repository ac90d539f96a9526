// What a crash or a failure may leave of a run's files: each file as it was before the run or as
// a whole run leaves it, never half.
#ifndef SUPPORT_OLD_OR_NEW_H_
#define SUPPORT_OLD_OR_NEW_H_

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/game_directory.h"

namespace testing_support {

// Empty when every file `found` (temporary files left out) is as `before` the run or as one of
// the `versions` that a whole run completes, the last one as it leaves the directory (a file that
// the run creates is there, empty, from its open on: empty is its old contents), and, with
// `roster_after_high_scores`, when hiscore.dat is new wherever player.dat is (the roster may only
// be emptied once its leader is recorded); otherwise what is wrong.
inline std::string old_or_new_fault(const DirectoryFiles& before,
                                    const std::vector<DirectoryFiles>& versions,
                                    const DirectoryFiles& found, bool roster_after_high_scores) {
  const auto entry = [](const DirectoryFiles& files,
                        const std::string& name) -> std::optional<std::string> {
    const auto at = files.find(name);
    if (at == files.end()) return std::nullopt;
    return at->second;
  };
  const auto shown = [](const std::optional<std::string>& bytes) {
    return bytes ? "\"" + *bytes + "\"" : std::string("<missing>");
  };
  const DirectoryFiles& after = versions.back();
  std::set<std::string> names;
  for (const DirectoryFiles* files : {&before, &after, &found}) {
    for (const auto& file : *files) {
      if (!host::is_replacement_name(file.first)) names.insert(file.first);
    }
  }
  for (const std::string& name : names) {
    const std::optional<std::string> now = entry(found, name);
    const std::optional<std::string> old = entry(before, name);
    const auto is_version = [&](const DirectoryFiles& version) {
      return now == entry(version, name);
    };
    if (now == old || std::any_of(versions.begin(), versions.end(), is_version)) continue;
    if (!old && now == "") continue;
    return name + " is " + shown(now) + ", neither old " + shown(old) + " nor new " +
           shown(entry(after, name));
  }
  const auto only = [&](const std::string& name, const DirectoryFiles& is,
                        const DirectoryFiles& is_not) {
    return entry(found, name) == entry(is, name) && entry(found, name) != entry(is_not, name);
  };
  if (roster_after_high_scores && only("player.dat", after, before) &&
      only("hiscore.dat", before, after)) {
    return "the roster was emptied before its leader was recorded";
  }
  return "";
}

}  // namespace testing_support

#endif  // SUPPORT_OLD_OR_NEW_H_
