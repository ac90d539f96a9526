// Names in the game's files are bytes of code page 437, the character set of the game and of its
// callers' terminals. Web pages, data for scripts and spreadsheets take Unicode instead: each
// byte becomes the character that a DOS screen shows for it. Control bytes and 7Fh show as the
// screen's glyphs (01h as a smiling face, 1Bh as an arrow), so that no byte of a name can act as
// a control, a line end or markup wherever the text goes; 00h, which has no glyph and which the
// field reader never delivers, shows as the symbol for null. Each byte has a character of its own.
#ifndef SCORES_CODE_PAGE_437_H_
#define SCORES_CODE_PAGE_437_H_

#include <string>
#include <string_view>

namespace scores {

// The character of `byte`.
char32_t code_page_437_character(unsigned char byte);

// The bytes' characters in UTF-8, appended to `text`.
void append_utf8_from_code_page_437(std::string& text, std::string_view bytes);

std::string utf8_from_code_page_437(std::string_view bytes);

}  // namespace scores

#endif  // SCORES_CODE_PAGE_437_H_
