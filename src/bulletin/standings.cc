#include "bulletin/standings.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "numeric/number_text.h"
#include "scores/code_page_437.h"

namespace bulletin {

namespace {

// Whether `text` reads back as `score`, read as a single or, as most JSON readers read numbers,
// as a double then rounded to a single.
bool reads_back(std::string_view text, float score) {
  float single = 0;
  double wide = 0;
  std::from_chars(text.data(), text.data() + text.size(), single);
  std::from_chars(text.data(), text.data() + text.size(), wide);
  return single == score && static_cast<float>(wide) == score;
}

// The shortest text that reads back as the single; for the two singles (+-7.038531e-26) whose
// shortest text, read as a double, rounds to the neighbouring single, one digit more.
std::string score_number(float score) {
  // No score that a roster's read gives is infinite or NaN; neither has a JSON form.
  if (!std::isfinite(score)) return "null";
  char digits[32];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, score);
  constexpr int kEnoughDigits = 9;  // always enough for a single
  for (int precision = 8;
       !reads_back(std::string_view(digits, end.ptr), score) && precision <= kEnoughDigits;
       ++precision) {
    end =
        std::to_chars(digits, digits + sizeof digits, score, std::chars_format::general, precision);
  }
  return std::string(digits, end.ptr);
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
