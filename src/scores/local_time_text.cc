/*
 * Builds the text from left to right, each field padded by append_digits() and the offset split
 * into hours and minutes.
 */
#include "scores/local_time_text.h"

#include <cstdlib>

namespace scores {

namespace {

// At least `digits` digits, with leading zeros.
void append_digits(std::string& text, int value, int digits) {
  // The sign goes before the padding: -5 to 4 digits gives -0005.
  std::string number = std::to_string(std::abs(value));
  if (value < 0) text += '-';
  if (static_cast<int>(number.size()) < digits) {
    text.append(static_cast<std::size_t>(digits) - number.size(), '0');
  }
  text += number;
}

}  // namespace

std::string iso_8601_text(const host::LocalTime& time) {
  std::string text;
  append_digits(text, time.year, 4);
  text += '-';
  append_digits(text, time.month, 2);
  text += '-';
  append_digits(text, time.day, 2);
  text += 'T';
  append_digits(text, time.hour, 2);
  text += ':';
  append_digits(text, time.minute, 2);
  text += ':';
  append_digits(text, time.second, 2);
  const int offset = time.utc_offset_minutes;
  // The sign comes from the whole offset, since -30 / 60 is 0 and would lose it: -30 gives -00:30.
  text += offset < 0 ? '-' : '+';
  append_digits(text, std::abs(offset) / 60, 2);
  text += ':';
  append_digits(text, std::abs(offset) % 60, 2);
  return text;
}

}  // namespace scores
