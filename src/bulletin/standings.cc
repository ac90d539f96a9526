#include "bulletin/standings.h"

#include <cmath>
#include <cstddef>

#include "numeric/number_text.h"
#include "numeric/round_trip_text.h"
#include "scores/code_page_437.h"

namespace bulletin {

namespace {

// A JSON number that reads back as the single, whether read as a single or as a double then
// rounded to a single.
std::string score_number(float score) {
  // No score that a roster's read gives is infinite or NaN; neither has a JSON form.
  if (!std::isfinite(score)) return "null";
  numeric::RoundTripTextBuffer buffer;
  return std::string(numeric::format_round_trip_text(score, buffer));
}

std::string shown_score(float score) {
  std::string text = numeric::text_form(score);
  if (text.starts_with(' ')) text.erase(0, 1);
  return text;
}

}  // namespace

Standings make_standings(std::string_view title, const scores::SingleRoster& roster, float shown,
                         std::uint64_t players, const host::LocalTime& made) {
  Standings standings;
  standings.title = title;
  standings.made = made;
  standings.players = players;
  int rank = 0;
  for (float k = 1; k <= shown && static_cast<std::size_t>(k) <= roster.entries.size(); ++k) {
    const scores::Entry<float>& entry = roster.entries[static_cast<std::size_t>(k) - 1];
    Standing standing;
    standing.rank = ++rank;
    standing.name = scores::utf8_from_code_page_437(entry.name);
    standing.score_text = shown_score(entry.score);
    standing.score_number = score_number(entry.score);
    standings.shown.push_back(std::move(standing));
  }
  return standings;
}

}  // namespace bulletin
