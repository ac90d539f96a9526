// The real host of a run, chosen when the programs are built: the POSIX system or Windows. The
// program wiring asks it for the arguments, the process seam and the file services; of which host
// it is, it learns only what its own words must follow (kFamily, kLineEnd).
#ifndef HOST_REAL_HOST_H_
#define HOST_REAL_HOST_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Files;
class ProcessSeam;

// The kind of system the programs are built for, for what their documents tell apart.
enum class HostFamily { kPosix, kWindows };

class RealHost {
 public:
  RealHost();
  ~RealHost();
  RealHost(const RealHost&) = delete;
  RealHost& operator=(const RealHost&) = delete;

  // The command-line arguments after the program name, as the bytes that the host's programs
  // take (on Windows, in the OEM code page).
  static std::vector<std::string> arguments(int argc, char** argv);

  ProcessSeam& process_seam();
  Files& files();

  // The family, for the statuses and steps that only one family's failures give; and how the
  // lines of the host's own text end (host::Process::line_end).
#ifdef _WIN32
  static constexpr HostFamily kFamily = HostFamily::kWindows;
  static constexpr std::string_view kLineEnd = "\r\n";
#else
  static constexpr HostFamily kFamily = HostFamily::kPosix;
  static constexpr std::string_view kLineEnd = "\n";
#endif

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace host

#endif  // HOST_REAL_HOST_H_
