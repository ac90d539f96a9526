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

// The one name that `matches` accepts; none when no name or several names do.
template <typename Match>
std::optional<std::optional<std::string>> unique_match(const std::vector<std::string>& names,
                                                       Match matches) {
  std::optional<std::string> found;
  std::size_t count = 0;
  for (const std::string& name : names) {
    if (is_replacement_name(name) || !matches(name)) continue;
    found = name;
    ++count;
  }
  if (count == 0) return std::nullopt;                 // the rule finds nothing: try the next
  if (count > 1) return std::optional<std::string>();  // ambiguous: the component is missing
  return found;
}

// The first two lookup rules need no listing of the directory: the entry spelled exactly as the
// component, or in lower case, either exists or not. Most lookups end here.
std::optional<std::string> find_spelled_entry(Seam& seam, const std::string& directory,
                                              const std::string& component) {
  if (is_replacement_name(component)) return std::nullopt;
  FileStatus status;
  if (seam.lstat(join_path(directory, component), &status) == 0) return component;
  const std::string lower = lower_case(component);
  if (lower != component && seam.lstat(join_path(directory, lower), &status) == 0) return lower;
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
  if (auto found = unique_match(
          names, [&](const std::string& name) { return equal_ignoring_case(name, component); })) {
    return *found;
  }
  if (auto found = unique_match(names, [&](const std::string& name) {
        const std::optional<std::string> form = short_name_form(name);
        return form && equal_ignoring_case(*form, component);
      })) {
    return *found;
  }
  return std::nullopt;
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
      if (const int error = seam.list_directory(directory, &names)) {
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
