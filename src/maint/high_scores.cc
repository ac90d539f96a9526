/*
 * Moves a HighScores between a numbered channel and the struct, field by field, both ways in the
 * one order: first name, first score, second name, second score.
 */
#include "maint/high_scores.h"

#include "maint/name_line.h"
#include "textio/channels.h"
#include "textio/field_reader.h"
#include "textio/number_line.h"

namespace maint {

HighScores read_high_scores(textio::Channels& channels, int number) {
  HighScores scores;
  // The reads name no field, so their order alone decides which member each value lands in.
  scores.first_name = textio::read_string_field(channels, number);
  scores.first_score = textio::read_double_field(channels, number);
  scores.second_name = textio::read_string_field(channels, number);
  scores.second_score = textio::read_double_field(channels, number);
  return scores;
}

void write_high_scores(textio::Channels& channels, int number, const HighScores& scores) {
  channels.write_string_line(number, name_line_text(scores.first_name));
  textio::write_number_line(channels, number, scores.first_score);
  channels.write_string_line(number, name_line_text(scores.second_name));
  textio::write_number_line(channels, number, scores.second_score);
}

}  // namespace maint
