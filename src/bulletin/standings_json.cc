/*
 * Builds the JSON document as text, one NumberedLines write for each line. Title, time, names and
 * score texts pass through json_string, while ranks, the player count and score_number go in bare,
 * so score_number must already be a valid JSON value.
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
  text += ", \"score\": " + standing.score_number;
  text += ", \"score_text\": " + json_string(standing.score_text) + "}";
  return text;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  for (const char byte : text) {
    // Without the cast, a UTF-8 byte from 80h on could be negative and be taken for a control
    // character.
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
                          const Standings& standings) {
  NumberedLines lines(channels, kJsonArea, path, PathForm::kNative);
  lines.write("{");
  lines.write("  \"title\": " + json_string(standings.title) + ",");
  lines.write("  \"made\": " + json_string(scores::iso_8601_text(standings.made)) + ",");
  lines.write("  \"players\": " + std::to_string(standings.players) + ",");
  lines.write("  \"standings\": [");
  for (std::size_t k = 0; k < standings.shown.size(); ++k) {
    // JSON allows no comma after the last element. Adding 1 to k, rather than taking 1 from the
    // size, also avoids unsigned wrap-around.
    const bool last = k + 1 == standings.shown.size();
    lines.write(entry_text(standings.shown[k]) + (last ? "" : ","));
  }
  lines.write("  ]");
  lines.write("}");
  lines.close();
}

}  // namespace bulletin
