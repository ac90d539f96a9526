/*
 * Writes a file through one fixed channel and tells the frame the position before each open, write
 * or close; marked afterwards, a failure would be reported under the step before it.
 */
#include "bulletin/numbered_lines.h"

#include "bulletin/steps.h"
#include "frame/frame.h"
#include "textio/channels.h"

namespace bulletin {

NumberedLines::NumberedLines(textio::Channels& channels, std::uint16_t area, std::string_view path,
                             PathForm form)
    : channels_(channels), area_(area) {
  mark(0);
  if (form == PathForm::kNative) {
    channels_.open_native_channel(path, kChannel, textio::Mode::kOutput);
  } else {
    channels_.open_channel(path, kChannel, textio::Mode::kOutput);
  }
}

void NumberedLines::write(std::string_view line) {
  ++line_;
  mark(line_);
  channels_.write_string_line(kChannel, line);
}

void NumberedLines::close() {
  // After three lines the close is position 4. The sum is an int, hence the cast.
  mark(static_cast<std::uint16_t>(line_ + 1));
  channels_.close_channel(kChannel);
}

void NumberedLines::mark(std::uint16_t position) { channels_.frame().at({area_, position}); }

}  // namespace bulletin
