// The two entries of hiscore.dat: the all-time entry, which only the game sets, and the leader
// of the last closed period.
#ifndef SCORES_HIGH_SCORES_H_
#define SCORES_HIGH_SCORES_H_

#include <string>

namespace textio {
class Channels;
}

namespace scores {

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

// Writes the high-score file of a game that nobody has played: two entries with a blank name and
// the score 0, as the game itself would start one.
void write_blank_high_scores(textio::Channels& channels, int number);

}  // namespace scores

#endif  // SCORES_HIGH_SCORES_H_
