#include "scores/game_files.h"

#include "textio/number_line.h"

namespace scores {

void write_empty_roster(textio::Channels& channels, int number) {
  textio::write_number_line(channels, number, 0.0f);  // the roster count is a single
}

}  // namespace scores
