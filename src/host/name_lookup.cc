#include "host/name_lookup.h"

#include <algorithm>
#include <cerrno>

#include "host/ascii.h"
#include "host/errno_mapping.h"
#include "host/posix_path.h"
#include "host/replacement.h"
#include "host/seam.h"
#include "host/short_name.h"

namespace host {

namespace {

bool is_separator(char byte) { return byte == '\\' || byte == '/'; }

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> components;
  std::string component;
  for (const char byte : path) {
    if (is_separator(byte)) {
      if (!component.empty()) components.push_back(component);
      component.clear();
    } else {
      component += byte;
    }
  }
  if (!component.empty()) components.push_back(component);
  return components;
}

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

// The first two lookup rules need no listing of the directory: the entry spelled exactly as the
// component, or in lower case, either exists or not. Most lookups end here.
std::optional<std::string> find_spelled_entry(Seam& seam, const std::string& directory,
                                              const std::string& component) {
  if (is_replacement_name(component)) return std::nullopt;
  FileStatus status;
  if (seam.lstat(kWorkingDirectory, join_path(directory, component), &status) == 0)
    return component;
  const std::string lower = lower_case(component);
  if (lower != component &&
      seam.lstat(kWorkingDirectory, join_path(directory, lower), &status) == 0)
    return lower;
  return std::nullopt;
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

std::string ResolvedPath::path() const { return join_path(directory, name); }

HostError resolve_host_path(Seam& seam, std::string_view host_path, ResolvedPath* resolved) {
  if (host_path.size() >= 2 && host_path[1] == ':') {
    if (lower_case(host_path[0]) != 'c') return HostError::kPathNotFound;
    host_path.remove_prefix(2);
  }
  std::string directory = "/";
  if (host_path.empty() || !is_separator(host_path[0])) {
    if (const int error = seam.getcwd(&directory)) {
      return host_error_from_errno(error, {FileStep::kOpen, true, false});
    }
  }
  std::vector<std::string> components = split_components(host_path);
  // A path that ends in a separator names a directory, never a file of that name: it is looked
  // up as the directory's "." entry, which fails as a missing path when it is no directory.
  if (components.empty() || is_separator(host_path.back())) components.push_back(".");

  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    const bool last = i + 1 == components.size();
    if (component == "." || component == "..") {
      // The directory is absolute, so its parent is a directory too: "/" is its own.
      if (component == "..") directory = directory_of(directory);
      if (last) {
        resolved->directory = directory;
        resolved->name = ".";
        resolved->found = true;
      }
      continue;
    }
    std::optional<std::string> entry = find_spelled_entry(seam, directory, component);
    if (!entry) {
      std::vector<std::string> names;
      if (const int error = seam.list_directory(kWorkingDirectory, directory, &names)) {
        // ENOENT here means a directory of the path vanished or is a dangling link.
        return host_error_from_errno(error, {FileStep::kOpen, true, false});
      }
      entry = find_entry(names, component);
    }
    if (last) {
      resolved->directory = directory;
      resolved->device = device_named(component);
      resolved->found = entry.has_value();
      resolved->name = entry ? *entry : component;
      return HostError::kNone;
    }
    if (!entry) return HostError::kPathNotFound;
    directory = join_path(directory, *entry);
  }
  return HostError::kNone;
}

}  // namespace host
