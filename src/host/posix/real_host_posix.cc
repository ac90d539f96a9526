#include "host/posix/files_posix.h"
#include "host/posix/seam_posix.h"
#include "host/real_host.h"

namespace host {

struct RealHost::Parts {
  PosixSeam seam;
  PosixFiles files{seam};
};

RealHost::RealHost() : parts_(std::make_unique<Parts>()) {}
RealHost::~RealHost() = default;

std::vector<std::string> RealHost::arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Seam& RealHost::seam() { return parts_->seam; }
Files& RealHost::files() { return parts_->files; }

}  // namespace host
