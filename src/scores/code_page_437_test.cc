#include "scores/code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace scores {
namespace {

std::string bytes_from(int first, int last) {
  std::string bytes;
  for (int byte = first; byte <= last; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

// The screen's characters, written out as a DOS screen shows them.
TEST(CodePage437, DecodesEachByteAsTheScreenShowsIt) {
  EXPECT_EQ(utf8_from_code_page_437(bytes_from(0x00, 0x1F)),
            "\u2400☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
  EXPECT_EQ(utf8_from_code_page_437(bytes_from(0x20, 0x7E)), bytes_from(0x20, 0x7E));
  EXPECT_EQ(utf8_from_code_page_437("\x7F"), "⌂");
  EXPECT_EQ(utf8_from_code_page_437(bytes_from(0x80, 0xFF)),
            "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
            "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
            "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
  EXPECT_EQ(utf8_from_code_page_437("Luc\xA1"
                                    "a Fern\xA0ndez"),
            "Lucía Fernández");
  EXPECT_EQ(utf8_from_code_page_437(""), "");
}

// No byte decodes to a control character that could end a line or drive a terminal, and no two
// bytes share a character, so the decoded name keeps every byte of the name.
TEST(CodePage437, EveryByteHasAVisibleCharacterOfItsOwn) {
  std::set<char32_t> seen;
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const char32_t character = code_page_437_character(static_cast<unsigned char>(byte));
    EXPECT_FALSE(character < 0x20 || (character >= 0x7F && character < 0xA0)) << byte;
    EXPECT_FALSE(character >= 0xD800 && character < 0xE000) << byte;
    EXPECT_TRUE(seen.insert(character).second) << byte;
  }
}

}  // namespace
}  // namespace scores
