/*
 * Puts the standings into JSON text by hand, one line per entry, and sends each line through
 * NumberedLines, which opens the file when constructed. Texts pass through json_string, and the
 * history's scores, kept as they were written, through json_number. JSON allows no comma after a
 * last entry, so the writer settles whether another one follows before each line goes out.
 */
#include "bulletin/standings_json.h"

#include <cstddef>

#include "bulletin/numbered_lines.h"
#include "bulletin/steps.h"
#include "scores/local_time_text.h"

namespace bulletin {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string entry_text(const Standing& standing) {
  std::string text = "    {\"rank\": " + std::to_string(standing.rank);
  text += ", \"name\": " + json_string(standing.name);
  // Already in the form of a JSON number, so it goes in without quotation marks or conversion.
  text += ", \"score\": " + standing.score_number;
  text += ", \"score_text\": " + json_string(standing.score_text) + "}";
  return text;
}

std::string period_text(const scores::ClosedPeriod& period, bool best) {
  std::string text = "    {\"closed\": " + json_string(scores::iso_8601_text(period.closed));
  text += ", \"leader\": " + json_string(period.leader);
  text += ", \"score\": " + json_number(period.score_text);
  text += ", \"score_text\": " + json_string(period.score_text);
  text += ", \"players\": " + std::to_string(period.players);
  text += best ? ", \"best\": true}" : ", \"best\": false}";
  return text;
}

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

// Takes the text apart in one pass: sign, whole digits, fraction, exponent. The text must already
// be a decimal number; "-007.50D+3" gives "-7.50E+3".
std::string json_number(std::string_view decimal) {
  std::string number;
  std::size_t at = 0;
  if (at < decimal.size() && (decimal[at] == '+' || decimal[at] == '-')) {
    if (decimal[at] == '-') number += '-';
    ++at;
  }
  std::size_t start = at;
  while (at < decimal.size() && is_digit(decimal[at])) ++at;
  std::string_view whole = decimal.substr(start, at - start);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // JSON needs a digit before the point, so ".5" gets a 0 here.
  number += whole.empty() ? "0" : whole;
  if (at < decimal.size() && decimal[at] == '.') {
    start = ++at;
    while (at < decimal.size() && is_digit(decimal[at])) ++at;
    // A point with no digits after it is dropped, as JSON does not allow it.
    if (at > start) {
      number += '.';
      number += decimal.substr(start, at - start);
    }
  }
  if (at < decimal.size()) {  // the exponent, whose letter may be D
    number += 'E';
    // The exponent's sign and digits stay as they are: JSON allows a plus sign and leading zeros
    // there.
    number += decimal.substr(at + 1);
  }
  return number;
}

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char byte : text) {
    // Unsigned, since a plain char may be negative: the bytes of UTF-8 characters would then count
    // as below 20h.
    const auto value = static_cast<unsigned char>(byte);
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += byte;
    } else if (value < 0x20) {
      quoted += "\\u00";
      quoted += kHexDigits[value >> 4];
      quoted += kHexDigits[value & 0xF];
    } else {
      quoted += byte;
    }
  }
  quoted += '"';
  return quoted;
}

void write_standings_json(textio::Channels& channels, std::string_view path,
                          const Standings& standings, const scores::PeriodHistory* history) {
  NumberedLines lines(channels, kJsonArea, path, PathForm::kNative);
  lines.write("{");
  lines.write("  \"title\": " + json_string(standings.title) + ",");
  lines.write("  \"made\": " + json_string(scores::iso_8601_text(standings.made)) + ",");
  lines.write("  \"players\": " + std::to_string(standings.players) + ",");
  lines.write("  \"standings\": [");
  for (std::size_t k = 0; k < standings.shown.size(); ++k) {
    const bool last = k + 1 == standings.shown.size();
    lines.write(entry_text(standings.shown[k]) + (last ? "" : ","));
  }
  if (history == nullptr) {
    lines.write("  ]");
  } else {
    lines.write("  ],");
    lines.write("  \"history\": [");
    const bool older_best = history->best_is_older();
    for (std::size_t k = 0; k < history->latest.size(); ++k) {
      const scores::ClosedPeriod& period = history->latest[k];
      // An older best still follows the last of these, so this entry keeps its comma when there is
      // one.
      const bool last = k + 1 == history->latest.size() && !older_best;
      lines.write(period_text(period, history->is_best(period)) + (last ? "" : ","));
    }
    if (older_best) lines.write(period_text(*history->best, true));
    lines.write("  ]");
  }
  lines.write("}");
  lines.close();
}

}  // namespace bulletin
