/*
 * Makes a freshly named directory on the real disk, offers whole-file writes and reads in it, and
 * deletes it with the object. The constructor either sets path_ or throws, so the other methods
 * use it unchecked.
 */
#include "support/scratch_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir() {
#ifdef _WIN32
  const std::filesystem::path base = std::filesystem::temp_directory_path();
#else
  // Fixed, since TMPDIR could make temp_directory_path() long; /tmp/gt and six letters take 13
  // bytes.
  const std::filesystem::path base = "/tmp";
#endif
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> letter(0, 25);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "gt";
    for (int i = 0; i < 6; ++i) name += static_cast<char>('a' + letter(random));
    // Created with no access for others, as a private scratch area should be.
    const std::filesystem::path path = base / name;
    // False means the directory already exists, so another name is drawn rather than sharing it.
    if (std::filesystem::create_directory(path)) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
      path_ = path.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a scratch directory in " + base.string());
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Takes an error_code because an exception leaving a destructor would end the test program.
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file(name));
}

std::string ScratchDir::read(const std::string& name) const {
  std::ifstream in(file(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file(name));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDir::exists(const std::string& name) const {
  // symlink_status doesn't follow links, so a link whose target is missing still counts as
  // existing.
  return std::filesystem::exists(std::filesystem::symlink_status(file(name)));
}

}  // namespace testing_support
