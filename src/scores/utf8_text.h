// Text that comes into the programs as UTF-8 (history.csv, which spreadsheets may have saved),
// judged before it is shown, and put back into code page 437 for the bulletins, whose callers'
// terminals read nothing else.
#ifndef SCORES_UTF8_TEXT_H_
#define SCORES_UTF8_TEXT_H_

#include <string>
#include <string_view>

namespace scores {

// Whether `text` is UTF-8 as RFC 3629 has it: no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut short.
bool is_utf8(std::string_view text);

// UTF-8 text in code page 437: each character as the byte that a DOS screen shows it for (the
// inverse of utf8_from_code_page_437, so "☺" is 01h), and "?" for a character that code page 437
// has no byte for. `text` must be UTF-8 (is_utf8).
std::string code_page_437_from_utf8(std::string_view text);

// UTF-8 text with each character that a document's text may not hold written as "?", as the
// bulletins show control bytes: the control characters (U+0000 to U+001F, U+007F to U+009F)
// and the noncharacters (U+FDD0 to U+FDEF, and the last two of each plane). `text` must be UTF-8.
std::string printable_text(std::string_view text);

}  // namespace scores

#endif  // SCORES_UTF8_TEXT_H_
