/*
 * Walks UTF-8 text one character at a time to judge it, turn it into code page 437 bytes, or
 * replace what may not be shown. The three public functions share one loop: decode reads the
 * sequence at the front, its length is cut off, and the loop ends at empty text. A length of 0
 * marks bytes that are not UTF-8: is_utf8 stops there, while the other two write one "?" for one
 * byte and go on.
 */
#include "scores/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "scores/code_page_437.h"

namespace scores {

namespace {

constexpr char kNoByte = '?';

// The sequence at the start of `text`: its character and its length, or a length of 0 where
// the bytes are no UTF-8.
std::pair<char32_t, std::size_t> decode(std::string_view text) {
  // `text` must not be empty, which the callers' loops see to. The cast keeps bytes from 80h on
  // positive where char is signed.
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t character = 0;
  char32_t least = 0;  // below it, the form is overlong
  // C0h and C1h are left out because they could only begin overlong forms of characters below 80h.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
    least = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[k]);
    if ((next & 0xC0u) != 0x80u) return {0, 0};
    character = (character << 6) | (next & 0x3Fu);
  }
  // E0h 80h AFh gathers to 2Fh, below the least 800h of three bytes, so it is refused as overlong.
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000)) {
    return {0, 0};
  }
  return {character, length};
}

struct CharacterByte {
  char32_t character;
  unsigned char byte;
};

// The 256 characters of the code page with their bytes, in the order of the characters.
using InverseTable = std::array<CharacterByte, 256>;

InverseTable make_inverse_table() {
  InverseTable table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    const auto value = static_cast<unsigned char>(byte);
    table[byte] = {code_page_437_character(value), value};
  }
  std::sort(table.begin(), table.end(), [](const CharacterByte& a, const CharacterByte& b) {
    return a.character < b.character;
  });
  return table;
}

char code_page_437_byte(char32_t character) {
  // 7Fh is left to the table, since byte 7Fh of the code page is shown as another character than
  // U+007F.
  if (character >= 0x20 && character < 0x7F) return static_cast<char>(character);
  static const InverseTable kInverse = make_inverse_table();
  // The binary search relies on the table's sort by character.
  const auto found = std::lower_bound(
      kInverse.begin(), kInverse.end(), character,
      [](const CharacterByte& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == kInverse.end() || found->character != character) return kNoByte;
  return static_cast<char>(found->byte);
}

bool is_printable(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) return false;
  if (character >= 0xFDD0 && character <= 0xFDEF) return false;
  // The mask drops the plane and the lowest bit, so U+FFFE, U+FFFF and U+10FFFF all match.
  return (character & 0xFFFEu) != 0xFFFEu;
}

}  // namespace

bool is_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = decode(text).second;
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string code_page_437_from_utf8(std::string_view text) {
  std::string bytes;
  // Each character takes at least one byte and yields exactly one, so this room suffices.
  bytes.reserve(text.size());
  while (!text.empty()) {
    const auto [character, length] = decode(text);
    if (length == 0) {  // not UTF-8, which no caller hands over: one byte, one stand-in
      bytes += kNoByte;
      text.remove_prefix(1);
      continue;
    }
    bytes += code_page_437_byte(character);
    text.remove_prefix(length);
  }
  return bytes;
}

std::string printable_text(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const auto [character, length] = decode(text);
    if (length == 0 || !is_printable(character)) {
      shown += kNoByte;
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    shown.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace scores
