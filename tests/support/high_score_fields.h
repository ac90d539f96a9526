// Reading a high-score file's bytes back as maint reads them (string, double, string, double, as
// the game does too), over a fresh in-memory game directory.
#ifndef SUPPORT_HIGH_SCORE_FIELDS_H_
#define SUPPORT_HIGH_SCORE_FIELDS_H_

#include <string>

#include "scores/game_files.h"
#include "scores/high_scores.h"
#include "support/fake_program.h"

namespace testing_support {

struct HighScoreFields {
  frame::ErrorNumber error = frame::ErrorNumber::kNone;  // of the read that failed, if one did
  std::string first_name;
  double first_score = -1;
  std::string second_name;
  double second_score = -1;
};

inline HighScoreFields read_high_score_fields(const std::string& bytes) {
  FakeProgram program;
  program.seam->add_file("/game/hiscore.dat", bytes);
  HighScoreFields fields;
  fields.error = program.run([&] {
    program.channels.open_channel(scores::kHighScoreFile, scores::kFileChannel,
                                  textio::Mode::kInput);
    const scores::HighScores read =
        scores::read_high_scores(program.channels, scores::kFileChannel);
    fields.first_name = read.first_name;
    fields.first_score = read.first_score;
    fields.second_name = read.second_name;
    fields.second_score = read.second_score;
  });
  return fields;
}

}  // namespace testing_support

#endif  // SUPPORT_HIGH_SCORE_FIELDS_H_
