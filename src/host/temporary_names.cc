/*
 * Builds and recognises the marked names: a marker followed by hexadecimal digits for a temporary
 * file, or by a word for the lock.
 */
#include "host/temporary_names.h"

#include <algorithm>

namespace host {

bool is_replacement_name(std::string_view name) { return name.starts_with(kReplacementPrefix); }

std::string replacement_name(std::uint64_t random) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string name(kReplacementPrefix);
  // Leading zeros stay, so the length is fixed: 255 gives fourteen zeros and then "ff".
  for (int shift = 60; shift >= 0; shift -= 4) name += kHexDigits[(random >> shift) & 0xFu];
  return name;
}

bool is_made_temporary_name(std::string_view name) {
  if (!is_replacement_name(name)) return false;
  const std::string_view digits = name.substr(kReplacementPrefix.size());
  // 20 digits are the longest decimal form of a 64-bit number. The lock's name fails at its "l".
  return !digits.empty() && digits.size() <= 20 &&
         std::all_of(digits.begin(), digits.end(), [](char digit) {
           return (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f');
         });
}

// Without random bits, attempt 10 gives fifteen zeros and "a".
std::string fresh_replacement_name(std::optional<std::uint64_t> random, int attempt) {
  return replacement_name(random.value_or(static_cast<std::uint64_t>(attempt)));
}

std::string directory_lock_name() { return std::string(kReplacementPrefix) + "lock"; }

}  // namespace host
