// Any field text through the number parser, and every value it delivers through the text forms:
// nothing may crash or trip a sanitizer, the results keep their invariants, and the plain forms'
// one pass gives what the general path gives.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "numeric/number_parse.h"
#include "numeric/number_text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::string_view double_text_of(double value) {
  static numeric::NumberTextBuffer buffer;
  return numeric::format_text_form(value, buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const numeric::ParsedDouble d = numeric::parse_double_text(text);
  const numeric::ParsedSingle s = numeric::parse_single_text(text);
  check(std::isfinite(d.value) && std::isfinite(s.value));
  check(d.fault == numeric::NumberFault::kNone || d.value == 0.0);
  check(s.fault == numeric::NumberFault::kNone || s.value == 0.0F);
  // A single read fails whenever the double read fails, for the same reason.
  check(d.fault == numeric::NumberFault::kNone || s.fault == d.fault);
  // The single is the double rounded to nearest: no single lies closer to the double.
  if (s.fault == numeric::NumberFault::kNone) {
    check(s.value == static_cast<float>(d.value));
  }
  // Where the plain forms take the text, they give what the general path gives for the bytes
  // they took.
  numeric::ParsedDouble plain{};
  if (const std::size_t taken = numeric::parse_plain_double(text, plain); taken != 0) {
    const numeric::ParsedDouble alone =
        numeric::parse_double_text_byte_by_byte(text.substr(0, taken));
    check(plain.fault == alone.fault);
    check(std::bit_cast<std::uint64_t>(plain.value) == std::bit_cast<std::uint64_t>(alone.value));
  }
  // The general path alone gives what the parser gives.
  const numeric::ParsedDouble general = numeric::parse_double_text_byte_by_byte(text);
  check(general.fault == d.fault);
  check(std::bit_cast<std::uint64_t>(general.value) == std::bit_cast<std::uint64_t>(d.value));
  numeric::NumberTextBuffer buffer;
  const std::string_view double_text = numeric::format_text_form(d.value, buffer);
  check(double_text.size() >= 2 && double_text.size() <= 23);
  const std::string_view single_text = numeric::format_text_form(s.value, buffer);
  check(single_text.size() >= 2 && single_text.size() <= 13);
  // The text form of a double reads back as nearly its value (sixteen digits of the largest
  // doubles round beyond the overflow threshold, so they are left out).
  if (std::fabs(d.value) < 1e308) {
    const numeric::ParsedDouble again = numeric::parse_double_text(double_text_of(d.value));
    check(again.fault == numeric::NumberFault::kNone);
    check(std::fabs(again.value - d.value) <= std::fabs(d.value) * 1e-15);
  }
  return 0;
}
