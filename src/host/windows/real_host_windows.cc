// windows.h first: shellapi.h needs its types.
#include <windows.h>

#include <shellapi.h>

#include "host/real_host.h"
#include "host/windows/files_windows.h"
#include "host/windows/oem_text_windows.h"
#include "host/windows/process_seam_windows.h"

namespace host {

struct RealHost::Parts {
  WindowsProcessSeam process;
  WindowsFiles files;
};

RealHost::RealHost() : parts_(std::make_unique<Parts>()) {}
RealHost::~RealHost() = default;

std::vector<std::string> RealHost::arguments(int argc, char** argv) {
  // The C run-time's argv is in the ANSI code page; a program of the DOS family takes its command
  // line in the OEM code page, like the names that it opens.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(oem_from_wide(wide[i]));
  LocalFree(wide);
  return arguments;
}

ProcessSeam& RealHost::process_seam() { return parts_->process; }
Files& RealHost::files() { return parts_->files; }

}  // namespace host
