/*
 * Joins the four fields of a close-out with commas, sending only the leader through csv_field.
 */
#include "maint/history_line.h"

#include <algorithm>

#include "numeric/number_text.h"
#include "scores/code_page_437.h"
#include "scores/local_time_text.h"

namespace maint {

namespace {

constexpr char kQuotationMark = '"';

std::string score_text(double score) {
  std::string text = numeric::text_form(score);
  // A minus sign is kept: -40 stays -40, while 7735 starts at its first digit.
  if (text.starts_with(' ')) text.erase(0, 1);
  std::replace(text.begin(), text.end(), 'D', 'E');
  return text;
}

}  // namespace

std::string csv_field(std::string_view text) {
  // Decoded names hold no CR or LF; a text that does is quoted all the same.
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  // An empty text takes this way too and stays an empty field.
  if (!quoted) return std::string(text);
  std::string field(1, kQuotationMark);
  for (const char byte : text) {
    if (byte == kQuotationMark) field += kQuotationMark;
    field += byte;
  }
  field += kQuotationMark;
  return field;
}

std::string history_line(const host::LocalTime& closed, std::string_view leader, double score,
                         std::uint64_t players) {
  std::string line = scores::iso_8601_text(closed);
  line += ',';
  // Converted before it is quoted, so that csv_field judges the characters that go into the line:
  // a CR in the name is a glyph by then.
  line += csv_field(scores::utf8_from_code_page_437(leader));
  line += ',';
  line += score_text(score);
  line += ',';
  line += std::to_string(players);
  return line;
}

}  // namespace maint
