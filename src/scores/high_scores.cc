/*
 * Moves two entries between a channel and HighScores as four fields in one fixed order: name,
 * score, name, score. The reader and both writers each spell that order out, so a change to one
 * needs the same change in the others. Given names are written through name_line_text(); the
 * constant blank one is written as it is.
 */
#include "scores/high_scores.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "scores/name_line.h"
#include "textio/channels.h"
#include "textio/field_reader.h"
#include "textio/number_line.h"

namespace scores {

namespace {

// A blank name reads back as the empty name, and keeps the line from being empty for the game.
constexpr std::string_view kBlankName = " ";

}  // namespace

HighScores read_high_scores(textio::Channels& channels, int number) {
  std::string_view field;
  // The callback holds a reference to `field`, so each assignment below changes the text it gives
  // without setting it anew.
  channels.set_reading_context(number, [&field] { return std::string(field); });
  HighScores scores;
  field = "the first name";
  scores.first_name = textio::read_string_field(channels, number);
  field = "the first score";
  scores.first_score = textio::read_double_field(channels, number);
  field = "the second name";
  scores.second_name = textio::read_string_field(channels, number);
  field = "the second score";
  scores.second_score = textio::read_double_field(channels, number);
  // Taken off before `field` goes out of scope, as the callback refers to it.
  channels.set_reading_context(number, {});
  return scores;
}

void write_high_scores(textio::Channels& channels, int number, const HighScores& scores) {
  channels.write_string_line(number, name_line_text(scores.first_name));
  textio::write_number_line(channels, number, scores.first_score);
  channels.write_string_line(number, name_line_text(scores.second_name));
  textio::write_number_line(channels, number, scores.second_score);
}

void write_blank_high_scores(textio::Channels& channels, int number) {
  for (int entry = 1; entry <= 2; ++entry) {
    channels.write_string_line(number, kBlankName);
    textio::write_number_line(channels, number, std::int16_t{0});
  }
}

}  // namespace scores
