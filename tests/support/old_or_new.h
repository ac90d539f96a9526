// What a crash or a failure may leave of a run's files: each file as it was before the run or as
// a whole run leaves it, never half.
#ifndef SUPPORT_OLD_OR_NEW_H_
#define SUPPORT_OLD_OR_NEW_H_

#include <cstddef>
#include <optional>
#include <set>
#include <string>

#include "support/game_directory.h"

namespace testing_support {

// EXPECTATION: how many temporary files a crash (or a failed clean-up) in the middle of a
// replacement may leave behind for good; later runs neither trip over them nor remove them.
// Replacements that leave no name behind will bring this to zero.
inline constexpr std::size_t kTemporariesLeftBehind = 1;

// EXPECTATION: a file that did not exist before the run is created empty and then written in
// place, so a crash or failure may leave it empty or cut short (no old contents are lost: there
// were none). Files that appear whole under their names will make this false.
inline constexpr bool kCreatedFilesMayBeCutShort = true;

// Empty when every file `found` (temporary files left out) is as `before` the run or as `after`
// a whole run, and, with `roster_after_high_scores`, when hiscore.dat is new wherever player.dat
// is (the roster may only be emptied once its leader is recorded); otherwise what is wrong.
inline std::string old_or_new_fault(const DirectoryFiles& before, const DirectoryFiles& after,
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
  std::set<std::string> names;
  for (const DirectoryFiles* files : {&before, &after, &found}) {
    for (const auto& file : *files) {
      if (!host::is_replacement_name(file.first)) names.insert(file.first);
    }
  }
  for (const std::string& name : names) {
    const std::optional<std::string> now = entry(found, name);
    const std::optional<std::string> old = entry(before, name);
    const std::optional<std::string> fresh = entry(after, name);
    if (now == old || now == fresh) continue;
    if (kCreatedFilesMayBeCutShort && now && fresh && !old && fresh->starts_with(*now)) continue;
    return name + " is " + shown(now) + ", neither old " + shown(old) + " nor new " + shown(fresh);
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
