// Reading a high-score file's bytes back with the real field reader, as maint and the game read
// them: string, double, string, double.
#ifndef SUPPORT_HIGH_SCORE_FIELDS_H_
#define SUPPORT_HIGH_SCORE_FIELDS_H_

#include <string>

#include "support/fake_program.h"
#include "textio/field_reader.h"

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
    textio::Channels& channels = program.channels;
    channels.open_channel("hiscore.dat", 2, textio::Mode::kInput);
    fields.first_name = textio::read_string_field(channels, 2);
    fields.first_score = textio::read_double_field(channels, 2);
    fields.second_name = textio::read_string_field(channels, 2);
    fields.second_score = textio::read_double_field(channels, 2);
  });
  return fields;
}

}  // namespace testing_support

#endif  // SUPPORT_HIGH_SCORE_FIELDS_H_
