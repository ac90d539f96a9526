// The two entries of hiscore.dat: the all-time entry, which only the game sets, and the leader
// of the last closed period.
#ifndef MAINT_HIGH_SCORES_H_
#define MAINT_HIGH_SCORES_H_

#include <string>

namespace textio {
class Channels;
}

namespace maint {

struct HighScores {
  std::string first_name;
  double first_score = 0;
  std::string second_name;
  double second_score = 0;
};

// Reads the four fields from the input channel `number`, each with its own read.
HighScores read_high_scores(textio::Channels& channels, int number);

// Writes the four fields to the output channel `number`, one line each: the names so that they
// read back unchanged, the scores in the double line form.
void write_high_scores(textio::Channels& channels, int number, const HighScores& scores);

}  // namespace maint

#endif  // MAINT_HIGH_SCORES_H_
