/*
 * Checks the three UTF-8 functions on valid text, on several kinds of broken sequence, and on
 * control characters and noncharacters at the edges of what may be shown. The conversion to code
 * page 437 is tested as the inverse of utf8_from_code_page_437 over all 256 byte values. Strings
 * that hold a NUL are built with an explicit length, since a plain literal would end there.
 */
#include "scores/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

#include "scores/code_page_437.h"

namespace scores {
namespace {

TEST(Utf8Text, TellsUtf8FromOtherBytes) {
  struct Case {
    const char* what;
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"nothing", "", true},
      {"ASCII, controls included", std::string("ada\x01\x1B[2J\x7F\0", 9), true},
      {"two, three and four bytes", "Lucía ╔═╗ 😀", true},
      {"the last character", "\xF4\x8F\xBF\xBF", true},
      {"a byte of code page 437", "Luc\xA1", false},
      {"a lone continuation byte", "\x80", false},
      {"a sequence cut short", "ab\xE2\x95", false},
      {"a continuation missing in the middle", "\xE2x\x95", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"an overlong in three bytes", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a byte that never leads", "\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_utf8(c.text), c.utf8) << c.what;
}

// Every byte comes back from its character; what was never a character of code page 437
// becomes "?", one for each character.
TEST(Utf8Text, PutsEveryCharacterOfCodePage437BackAsItsByte) {
  std::string every_byte;
  // The counter is an int so that it can pass FFh and end the loop.
  for (int byte = 0; byte <= 0xFF; ++byte) every_byte += static_cast<char>(byte);
  EXPECT_EQ(code_page_437_from_utf8(utf8_from_code_page_437(every_byte)), every_byte);
  EXPECT_EQ(code_page_437_from_utf8("Lucía Fernández"),
            "Luc\xA1"
            "a Fern\xA0ndez");
  // The emoji takes four bytes of UTF-8 yet gives a single "?".
  EXPECT_EQ(code_page_437_from_utf8("Zoë ☺ Ж 😀 ő"), "Zo\x89 \x01 ? ? ?");
  // U+0001 is not the character of byte 01h, which is ☺, so it becomes "?" too.
  EXPECT_EQ(code_page_437_from_utf8(std::string("a\x01\tb\0", 5)), "a??b?");
  EXPECT_EQ(code_page_437_from_utf8(""), "");
}

TEST(Utf8Text, ShowsWhatADocumentMayNotHoldAsAQuestionMark) {
  EXPECT_EQ(printable_text("<b>Lucía</b> ╔═╗ 😀"), "<b>Lucía</b> ╔═╗ 😀");
  EXPECT_EQ(printable_text(std::string("a\x01\t\r\n\x1B[2J\x7F\0z", 12)), "a?????[2J??z");
  EXPECT_EQ(printable_text("\xC2\x80\xC2\x9F\xC2\xA0"), "??\u00A0");  // C1 controls; no-break space
  // U+FDD0, U+FFFE and U+10FFFF are replaced, while U+FFFD between them stays.
  EXPECT_EQ(printable_text("\xEF\xB7\x90\xEF\xBF\xBE\xEF\xBF\xBD\xF4\x8F\xBF\xBF"), "??\uFFFD?");
}

}  // namespace
}  // namespace scores
