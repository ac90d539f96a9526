// A bulletin file written line by line, each line marked as a step of its own so that a fatal
// report names the line that failed: the open is position 0, line n position n, the close one
// past the last line.
#ifndef BULLETIN_NUMBERED_LINES_H_
#define BULLETIN_NUMBERED_LINES_H_

#include <cstdint>
#include <string_view>

namespace textio {
class Channels;
}

namespace bulletin {

// How the path of a file is taken: shaped by the DOS path rules, as the configuration's bulletin
// paths are, or as the operator typed it for the host's own programs.
enum class PathForm { kDos, kNative };

class NumberedLines {
 public:
  // Opens `path` for output on the bulletin channel.
  NumberedLines(textio::Channels& channels, std::uint16_t area, std::string_view path,
                PathForm form = PathForm::kDos);
  NumberedLines(const NumberedLines&) = delete;
  NumberedLines& operator=(const NumberedLines&) = delete;

  void write(std::string_view line);
  void close();

 private:
  void mark(std::uint16_t position);

  textio::Channels& channels_;
  std::uint16_t area_;
  std::uint16_t line_ = 0;
};

}  // namespace bulletin

#endif  // BULLETIN_NUMBERED_LINES_H_
