#include "host/root_trust.h"

#include <cerrno>
#include <string_view>
#include <vector>

#include "host/posix_path.h"
#include "host/seam.h"

namespace host {

namespace {

constexpr std::uint32_t kRoot = 0;
constexpr std::uint32_t kGroupOrOtherWrite = 0022;
constexpr int kMaxSymbolicLinks = 40;

std::vector<std::string> components_of(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

std::string owner_text(const FileStatus& status) {
  return "belongs to user " + std::to_string(status.owner) + ", not root";
}

// What is wrong with the file or directory `status`, as "it ..." would go on; nothing when it is
// root's and writable by root alone. A sticky bit changes nothing: the user still adds names.
std::optional<std::string> fault_of(const FileStatus& status) {
  if (status.owner != kRoot) return owner_text(status);
  if ((status.mode & kGroupOrOtherWrite) != 0) return std::string("is writable by group or others");
  return std::nullopt;
}

struct Followed {
  std::string directory;  // the directory that holds the file, links followed
  bool exists = false;
  FileStatus status;  // of the file, when it exists
};

// Follows `path` component by component, every symbolic link on the way included. Nothing when
// it cannot be followed to its end; *distrust is set when a link on the way is another user's.
std::optional<Followed> follow(Seam& seam, const std::string& path,
                               std::optional<std::string>* distrust) {
  std::vector<std::string> pending = components_of(path);
  std::vector<std::string> walked;  // the components of the directory reached so far
  const auto joined = [&walked] {
    std::string directory = "/";
    for (const std::string& name : walked) directory = join_path(directory, name);
    return directory;
  };
  int links = 0;
  Followed followed;
  while (!pending.empty()) {
    const std::string name = pending.front();
    pending.erase(pending.begin());
    if (name == ".") continue;
    if (name == "..") {
      if (!walked.empty()) walked.pop_back();
      continue;
    }
    const std::string here = join_path(joined(), name);
    FileStatus status;
    if (const int error = seam.lstat(kWorkingDirectory, here, &status)) {
      if (error != ENOENT || !pending.empty()) return std::nullopt;
      followed.directory = joined();
      return followed;  // a file to be created
    }
    if (status.type == FileType::kSymbolicLink) {
      if (status.owner != kRoot) {
        *distrust = "the symbolic link " + here + " " + owner_text(status);
        return std::nullopt;
      }
      std::string target;
      if (++links > kMaxSymbolicLinks || seam.read_link(kWorkingDirectory, here, &target) != 0 ||
          target.empty()) {
        return std::nullopt;
      }
      if (target[0] == '/') walked.clear();
      std::vector<std::string> rest = components_of(target);
      pending.insert(pending.begin(), rest.begin(), rest.end());
      continue;
    }
    if (pending.empty()) {
      followed.directory = joined();
      followed.exists = true;
      followed.status = status;
      return followed;
    }
    walked.push_back(name);
  }
  // The path ends at a directory ("/" or a ".." past the last name): it is its own holder.
  followed.directory = joined();
  return followed;
}

}  // namespace

std::optional<std::string> distrust_of_file(Seam& seam, const std::string& path, bool file_too) {
  std::optional<std::string> distrust;
  const std::optional<Followed> followed = follow(seam, path, &distrust);
  if (!followed) return distrust;
  FileStatus directory;
  if (seam.lstat(kWorkingDirectory, followed->directory, &directory) != 0) return std::nullopt;
  if (const std::optional<std::string> fault = fault_of(directory)) {
    return "its directory " + followed->directory + " " + *fault;
  }
  // What a file holds counts only for a regular file: the open refuses anything else itself.
  if (file_too && followed->exists && followed->status.type == FileType::kRegular) {
    if (const std::optional<std::string> fault = fault_of(followed->status)) {
      return "it " + *fault;
    }
  }
  return std::nullopt;
}

std::optional<std::string> distrust_of_directory(Seam& seam, const std::string& path) {
  FileStatus status;
  // No open comes after this look that would meet its failure: a directory that cannot be
  // looked at is not relied on.
  if (seam.lstat(kWorkingDirectory, path, &status) != 0)
    return std::string("it cannot be looked at");
  if (const std::optional<std::string> fault = fault_of(status)) return "it " + *fault;
  return std::nullopt;
}

}  // namespace host
