// The initializer's main routine: writes the roster and the high-score file in their empty state,
// replacing any that exist.
#ifndef INIT_DATA_FILES_H_
#define INIT_DATA_FILES_H_

namespace frame {
class Frame;
}
namespace textio {
class Channels;
}

namespace init {

// Writes player.dat (the count 0) and then hiscore.dat (two entries with blank names and the
// score 0) in the current directory.
void initialize_data_files(textio::Channels& channels, frame::Frame& frame);

}  // namespace init

#endif  // INIT_DATA_FILES_H_
