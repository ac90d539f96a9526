/*
 * Reads a file of closed periods in one pass and keeps only the newest few and the best.
 * read_period_history opens the channel, and HistoryRecords takes bytes from it one at a time,
 * splits them into records and counts lines as it goes. Blank records and a leading header are
 * dropped; closed_period checks and converts what is left, and the results go into a ring that is
 * turned newest first at the end. A fault goes to HistoryRecords::fail, which does not return, so
 * later code relies on the checks before it having passed.
 */
#include "scores/period_history.h"

#include <array>
#include <string>
#include <utility>

#include "frame/error_number.h"
#include "frame/frame.h"
#include "host/ascii.h"
#include "numeric/number_parse.h"
#include "scores/utf8_text.h"
#include "textio/channels.h"

namespace scores {

namespace {

using frame::ErrorNumber;

constexpr std::size_t kColumns = std::size(kHistoryColumns);
constexpr std::size_t kLongestField = 32766;  // as the field reader takes them
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kQuotationMark = '"';
constexpr int kSeparator = ',';
constexpr int kCarriageReturn = '\r';
constexpr int kLineFeed = '\n';

// What each column holds, as the line on standard error names it.
constexpr std::string_view kColumnWhat[] = {"the time it closed", "the leader's name", "the score",
                                            "the count of players"};

bool is_blank(char byte) { return byte == ' ' || byte == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// The `count` digits at `at` as a number; -1 where one of them is no digit.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t k = at; k < at + count; ++k) {
    if (!is_digit(text[k])) return -1;
    value = value * 10 + (text[k] - '0');
  }
  return value;
}

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The time as maint writes it (scores/local_time_text.h): 2026-01-05T04:00:00+01:00.
std::optional<host::LocalTime> closed_time(std::string_view text) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd+dd:dd";
  // Only the exact length passes, which makes the fixed offsets below valid.
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t k = 0; k < kShape.size(); ++k) {
    const char shape = kShape[k];
    if (shape == 'd') continue;  // judged as the digits are read
    if (shape == '+' ? text[k] != '+' && text[k] != '-' : text[k] != shape) return std::nullopt;
  }
  host::LocalTime time;
  time.year = digits_at(text, 0, 4);
  time.month = digits_at(text, 5, 2);
  time.day = digits_at(text, 8, 2);
  time.hour = digits_at(text, 11, 2);
  time.minute = digits_at(text, 14, 2);
  time.second = digits_at(text, 17, 2);
  const int offset_hours = digits_at(text, 20, 2);
  const int offset_minutes = digits_at(text, 23, 2);
  // digits_at gives -1 for a non-digit, which the lower bounds catch. The month is tested before
  // days_in_month uses it as an index. Second 60 is let through for a leap second, hour 24 is not.
  if (time.year < 0 || time.month < 1 || time.month > 12 || time.day < 1 ||
      time.day > days_in_month(time.year, time.month) || time.hour < 0 || time.hour > 23 ||
      time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 60 ||
      offset_hours < 0 || offset_hours > 23 || offset_minutes < 0 || offset_minutes > 59) {
    return std::nullopt;
  }
  const int offset = offset_hours * 60 + offset_minutes;
  // The sign covers hours and minutes together: -05:30 gives -(5 * 60 + 30) = -330.
  time.utc_offset_minutes = text[19] == '-' ? -offset : offset;
  return time;
}

// An optional sign, digits with at most one point (one digit at least), an optional exponent.
bool is_decimal_number(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  std::size_t digits = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) ++digits;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && is_digit(text[at]); ++at) ++digits;
  }
  if (digits == 0) return false;
  if (at < text.size() && host::upper_case(text[at]) != 'E' && host::upper_case(text[at]) != 'D') {
    return false;
  }
  if (at == text.size()) return true;
  ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t exponent_start = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  return at > exponent_start && at == text.size();
}

std::optional<std::uint64_t> count_of(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char byte : text) {
    if (!is_digit(byte)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(byte - '0');
    // Tested before multiplying so that the value cannot wrap. With 1844674407370955161 read so
    // far, a 5 gives exactly UINT64_MAX and passes; for a 6 the limit drops to 1844674407370955160
    // and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// The lines of the file as records of fields, RFC 4180 as spreadsheets write it.
class HistoryRecords {
 public:
  HistoryRecords(textio::Channels& channels, std::string_view path, int number)
      : frame_(channels.frame()), path_(path), input_(channels.input(number)) {
    // Left in place, the mark would become part of the first field, so the header would not match
    // and would be taken for a period with a bad time.
    if (input_.available().starts_with(kByteOrderMark)) input_.skip(kByteOrderMark.size());
  }

  // Reads the next line's fields, the first four kept (fields()), the rest passed over. False at
  // the end of the file.
  bool next() {
    int byte = input_.take();
    if (byte == textio::kEndOfData) return false;
    start_line_ = line_;
    count_ = 0;
    blank_ = true;
    for (;;) {
      std::string* field = count_ < kColumns ? &fields_[count_] : nullptr;
      // Only the fields a line reaches are cleared; later ones keep the text of an earlier line,
      // so count() must be checked before fields() is used.
      if (field != nullptr) field->clear();
      ++count_;
      byte = byte == kQuotationMark ? quoted_rest(field) : unquoted_rest(field, byte);
      if (byte == kSeparator) {
        // A separator promises another field, even an empty one at the end of the data: "a," is
        // two fields.
        byte = input_.take();
        continue;
      }
      if (byte != textio::kEndOfData) end_line(byte);
      return true;
    }
  }

  const std::array<std::string, kColumns>& fields() const { return fields_; }
  std::size_t count() const { return count_; }
  // The line of the file where the fields begin, from 1.
  std::uint64_t line() const { return start_line_; }
  // Every field empty or blanks alone, or the line empty.
  bool blank() const { return blank_; }

  // Names the line where the record begins, even when the fault lies past a line end inside
  // quotation marks. Callers use the optional they just tested right after this call, so it must
  // never return.
  [[noreturn]] void fail(ErrorNumber number, std::string_view what) {
    frame_.fatal(number,
                 path_ + ": line " + std::to_string(start_line_) + ": " + std::string(what));
  }
  // "field 3, the score, "
  static std::string field_named(std::size_t column) {
    return "field " + std::to_string(column + 1) + ", " + std::string(kColumnWhat[column]) + ", ";
  }

 private:
  void append(std::string* field, int byte) {
    const auto character = static_cast<char>(byte);
    // Judged before a field past the fourth is dropped, so a line with text only there is not
    // blank.
    if (!is_blank(character)) blank_ = false;
    if (field == nullptr) return;
    // Refuses the 32,767th byte, so 32,766 still fit. count_ already includes this field, hence
    // the - 1 below.
    if (field->size() >= kLongestField) {
      fail(ErrorNumber::kIllegalFunctionCall,
           field_named(count_ - 1) + "is 32,767 bytes long or longer");
    }
    *field += character;
  }

  // Up to the separator or the line end after the field, which it returns (or kEndOfData).
  int unquoted_rest(std::string* field, int byte) {
    // A quotation mark past the first byte of a field is plain text here.
    while (byte != kSeparator && byte != kCarriageReturn && byte != kLineFeed &&
           byte != textio::kEndOfData) {
      append(field, byte);
      byte = input_.take();
    }
    return byte;
  }

  // After the opening quotation mark: up to the closing one, then the byte after it.
  int quoted_rest(std::string* field) {
    for (;;) {
      int byte = input_.take();
      if (byte == textio::kEndOfData) {
        fail(ErrorNumber::kInputPastEndOfFile,
             "the file ends inside the quotation marks of field " + std::to_string(count_));
      }
      if (byte == kQuotationMark) {
        // A doubled mark goes on to append() as one; a single mark closes the field, and next()
        // needs the byte after it.
        byte = input_.take();
        if (byte != kQuotationMark) {
          if (byte != kSeparator && byte != kCarriageReturn && byte != kLineFeed &&
              byte != textio::kEndOfData) {
            fail(ErrorNumber::kTypeMismatch,
                 "field " + std::to_string(count_) + " goes on after its closing quotation mark");
          }
          return byte;
        }
      } else if (byte == kLineFeed) {
        ++line_;
      } else if (byte == kCarriageReturn) {
        // Peeks so that CR LF counts once, at its LF, and a CR alone counts here. Both bytes still
        // go into the field.
        const int next = input_.take();
        input_.put_back();
        if (next != kLineFeed) ++line_;
      }
      append(field, byte);
    }
  }

  // CR LF, LF or a CR alone.
  void end_line(int byte) {
    if (byte == kCarriageReturn && input_.take() != kLineFeed) input_.put_back();
    ++line_;
  }

  frame::Frame& frame_;
  std::string path_;
  textio::InputChannel input_;
  std::array<std::string, kColumns> fields_;
  std::size_t count_ = 0;
  bool blank_ = true;
  std::uint64_t line_ = 1;
  std::uint64_t start_line_ = 1;
};

bool is_header(const HistoryRecords& records) {
  if (records.count() < kColumns) return false;
  for (std::size_t column = 0; column < kColumns; ++column) {
    if (!host::equal_ignoring_case(trimmed(records.fields()[column]), kHistoryColumns[column])) {
      return false;
    }
  }
  return true;
}

ClosedPeriod closed_period(HistoryRecords& records) {
  if (records.count() < kColumns) {
    records.fail(ErrorNumber::kInputPastEndOfFile,
                 std::to_string(records.count()) + (records.count() == 1 ? " field" : " fields") +
                     " where a history line has 4");
  }
  const std::array<std::string, kColumns>& fields = records.fields();
  ClosedPeriod period;
  period.line = records.line();
  const std::optional<host::LocalTime> closed = closed_time(trimmed(fields[0]));
  if (!closed) {
    records.fail(ErrorNumber::kTypeMismatch, HistoryRecords::field_named(0) +
                                                 "is not a time such as 2026-01-05T04:00:00+01:00");
  }
  period.closed = *closed;
  // The name alone is not trimmed, so its blanks stay part of it.
  if (!is_utf8(fields[1])) {
    records.fail(ErrorNumber::kTypeMismatch, HistoryRecords::field_named(1) + "is not UTF-8 text");
  }
  period.leader = fields[1];
  period.score_text = trimmed(fields[2]);
  if (!is_decimal_number(period.score_text)) {
    records.fail(ErrorNumber::kTypeMismatch, HistoryRecords::field_named(2) + "is not a number");
  }
  // The shape is settled by now, so a fault here is reported as one of range, as with 1E+999.
  const numeric::ParsedDouble score = numeric::parse_double_text(period.score_text);
  if (score.fault != numeric::NumberFault::kNone) {
    records.fail(ErrorNumber::kTypeMismatch,
                 HistoryRecords::field_named(2) + "is beyond the range of a number");
  }
  period.score = score.value;
  const std::optional<std::uint64_t> players = count_of(trimmed(fields[3]));
  if (!players) {
    records.fail(ErrorNumber::kTypeMismatch, HistoryRecords::field_named(3) + "is not a count");
  }
  period.players = *players;
  return period;
}

}  // namespace

PeriodHistory read_period_history(textio::Channels& channels, std::string_view path, int number,
                                  std::size_t kept) {
  // HistoryRecords takes the channel's input in its constructor, so the open comes first.
  channels.open_native_channel(path, number, textio::Mode::kInput);
  HistoryRecords records(channels, path, number);
  // The last `kept` periods, the oldest at `next` once the ring is full.
  std::vector<ClosedPeriod> ring;
  std::size_t next = 0;
  PeriodHistory history;
  bool first = true;
  while (records.next()) {
    // Comes before the fields are counted, or an empty line would be fatal.
    if (records.blank()) continue;
    // The first line that is not blank uses up the flag, header or not, so a second header further
    // down is read as a period and fails on its time.
    if (std::exchange(first, false) && is_header(records)) continue;
    ClosedPeriod period = closed_period(records);
    // The strict comparison keeps the earliest of equal scores. The period is copied here, before
    // it is moved into the ring below.
    if (!history.best || period.score > history.best->score) history.best = period;
    // Without this, a kept of 0 would index an empty ring and divide by zero.
    if (kept == 0) continue;
    if (ring.size() < kept) {
      ring.push_back(std::move(period));
    } else {
      ring[next] = std::move(period);
      next = (next + 1) % kept;
    }
  }
  channels.close_channel(number);
  history.latest.reserve(ring.size());
  for (std::size_t k = 0; k < ring.size(); ++k) {
    // next + size - 1 leads to the newest slot, and k steps back from it. With kept 3 and periods
    // 1 to 5 the ring holds 4, 5, 3 and next is 2, so the slots read are 1, 0, 2: periods 5, 4, 3.
    history.latest.push_back(std::move(ring[(next + ring.size() - 1 - k) % ring.size()]));
  }
  return history;
}

}  // namespace scores
