#include "init/data_files.h"

#include <cstdint>
#include <string_view>

#include "frame/frame.h"
#include "textio/channels.h"
#include "textio/number_line.h"

namespace init {

namespace {

constexpr std::string_view kRosterFile = "player.dat";
constexpr std::string_view kHighScoreFile = "hiscore.dat";
constexpr int kChannel = 2;

// A blank name reads back as the empty name, and keeps the line from being empty for the game.
constexpr std::string_view kBlankName = " ";

// Where a fatal report says the initializer stopped: area 0061, and the file being written.
//   0061:0001  writing player.dat
//   0061:0002  writing hiscore.dat
constexpr std::uint16_t kArea = 0x0061;
constexpr frame::Location kAtRoster{kArea, 0x0001};
constexpr frame::Location kAtHighScores{kArea, 0x0002};

}  // namespace

void initialize_data_files(textio::Channels& channels, frame::Frame& frame) {
  frame.at(kAtRoster);
  channels.open_channel(kRosterFile, kChannel, textio::Mode::kOutput);
  textio::write_number_line(channels, kChannel, 0.0f);  // the roster count is a single
  channels.close_channel(kChannel);

  frame.at(kAtHighScores);
  channels.open_channel(kHighScoreFile, kChannel, textio::Mode::kOutput);
  channels.write_string_line(kChannel, kBlankName);
  textio::write_number_line(channels, kChannel, std::int16_t{0});
  channels.write_string_line(kChannel, kBlankName);
  textio::write_number_line(channels, kChannel, std::int16_t{0});
  channels.close_channel(kChannel);
}

}  // namespace init
