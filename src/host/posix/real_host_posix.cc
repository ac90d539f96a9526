/*
 * Owns the POSIX services behind RealHost, which hands out references into its parts.
 */
#include "host/posix/file_system_posix.h"
#include "host/posix/files_posix.h"
#include "host/posix/process_seam_posix.h"
#include "host/real_host.h"

namespace host {

struct RealHost::Parts {
  PosixFileSystem file_system;
  PosixProcessSeam process;
  // Declared after file_system, which it is built on.
  PosixFiles files{file_system};
};

RealHost::RealHost() : parts_(std::make_unique<Parts>()) {}
RealHost::~RealHost() = default;

std::vector<std::string> RealHost::arguments(int argc, char** argv) {
  // Leaves out the program name; argc 0 gives an empty list.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

ProcessSeam& RealHost::process_seam() { return parts_->process; }
Files& RealHost::files() { return parts_->files; }

}  // namespace host
