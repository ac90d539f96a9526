#include "host/name_lookup.h"

#include <algorithm>

#include "host/ascii.h"
#include "host/short_name.h"
#include "host/temporary_names.h"

namespace host {

namespace {

// What a lookup rule finds among the names of a directory: nothing, so that the next rule is
// tried; one name, the entry; or several, so that the component names no entry.
struct RuleFinding {
  enum class Outcome { kNothing, kOne, kSeveral };
  Outcome outcome = Outcome::kNothing;
  std::string name;  // with kOne

  // The entry that the component names, if the rule decides it.
  std::optional<std::string> entry() const {
    if (outcome == Outcome::kOne) return name;
    return std::nullopt;
  }
};

// What the rule `matches` finds.
template <typename Match>
RuleFinding find_by_rule(const std::vector<std::string>& names, Match matches) {
  RuleFinding finding;
  for (const std::string& name : names) {
    if (is_replacement_name(name) || !matches(name)) continue;
    if (finding.outcome != RuleFinding::Outcome::kNothing) {
      return {RuleFinding::Outcome::kSeveral, {}};
    }
    finding = {RuleFinding::Outcome::kOne, name};
  }
  return finding;
}

}  // namespace

std::optional<std::string> find_entry(const std::vector<std::string>& names,
                                      std::string_view component) {
  const std::string lower = lower_case(component);
  const auto listed = [&](const std::string& wanted) {
    return !is_replacement_name(wanted) &&
           std::find(names.begin(), names.end(), wanted) != names.end();
  };
  if (listed(std::string(component))) return std::string(component);
  if (listed(lower)) return lower;
  const RuleFinding by_case = find_by_rule(
      names, [&](const std::string& name) { return equal_ignoring_case(name, component); });
  if (by_case.outcome != RuleFinding::Outcome::kNothing) return by_case.entry();
  return find_by_rule(names,
                      [&](const std::string& name) {
                        const std::optional<std::string> form = short_name_form(name);
                        return form && equal_ignoring_case(*form, component);
                      })
      .entry();
}

DosDevice device_named(std::string_view component) {
  const std::string_view name = component.substr(0, component.find('.'));
  if (equal_ignoring_case(name, "NUL")) return DosDevice::kNull;
  if (equal_ignoring_case(name, "CON")) return DosDevice::kConsole;
  return DosDevice::kNone;
}

}  // namespace host
