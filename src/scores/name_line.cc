#include "scores/name_line.h"

#include <algorithm>
#include <iterator>

namespace scores {

namespace {

constexpr char kQuotationMark = '"';
constexpr char kBlank = ' ';
constexpr char kTab = '\t';
// Bytes that end an unquoted field or vanish from it.
constexpr std::string_view kFieldBreaks = ",\r\n";
// The reader drops NUL bytes, and a 1Ah byte would end the file's data for every later read.
constexpr std::string_view kUndeliverable{"\0\x1A", 2};

bool needs_quotation_marks(std::string_view name) {
  if (name.empty()) return false;
  return name.front() == kBlank || name.front() == kTab || name.back() == kBlank ||
         name.find_first_of(kFieldBreaks) != std::string_view::npos;
}

// A quotation mark can stay only in a bare name, and not as its first byte: there it would open
// a quoted field that runs on to the next quotation mark.
bool can_stand_bare(std::string_view name) {
  return !needs_quotation_marks(name) && (name.empty() || name.front() != kQuotationMark);
}

std::string without(std::string_view name, std::string_view bytes) {
  std::string kept;
  kept.reserve(name.size());
  std::copy_if(name.begin(), name.end(), std::back_inserter(kept),
               [&](char byte) { return bytes.find(byte) == std::string_view::npos; });
  return kept;
}

}  // namespace

std::string name_line_text(std::string_view name) {
  std::string value = without(name, kUndeliverable);
  if (value.find(kQuotationMark) != std::string::npos && !can_stand_bare(value)) {
    value = without(value, std::string_view(&kQuotationMark, 1));
  }
  if (!needs_quotation_marks(value)) return value;
  return kQuotationMark + value + kQuotationMark;
}

}  // namespace scores
