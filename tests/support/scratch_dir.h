// A scratch directory for tests that use the real file system: created empty under /tmp (on
// Windows in the temporary directory) with a short name (host paths hold at most 129 bytes),
// removed with everything in it at the end.
#ifndef SUPPORT_SCRATCH_DIR_H_
#define SUPPORT_SCRATCH_DIR_H_

#include <string>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace testing_support

#endif  // SUPPORT_SCRATCH_DIR_H_
