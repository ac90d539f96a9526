// The box that the ANSI bulletins are drawn in, the top ten's and the hall of fame's alike: a
// 52-column frame of code-page-437 double lines, black on white, indented by 13 blanks, around a
// blue panel of 48 columns whose lines are coloured in bright ANSI colours.
#ifndef BULLETIN_ANSI_BOX_H_
#define BULLETIN_ANSI_BOX_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace bulletin {

inline constexpr std::string_view kPanelColour = "\x1B[1;37;44m";    // bright white on blue
inline constexpr std::string_view kTitleColour = "\x1B[1;36;44m";    // bright cyan on blue
inline constexpr std::string_view kHeadingColour = "\x1B[1;33;44m";  // bright yellow on blue
inline constexpr std::string_view kNameColour = "\x1B[1;32;44m";     // bright green on blue
inline constexpr std::string_view kScoreColour = "\x1B[1;31;44m";    // bright red on blue
inline constexpr std::string_view kReset = "\x1B[0m";

inline constexpr std::size_t kPanelColumns = 48;

std::string blanks(std::size_t count);

std::string top_border();
std::string bottom_border();

// `text` is the 48 visible columns of the panel, in `colour`; it may change colour within.
std::string panel_line(std::string_view colour, std::string_view text);
std::string empty_panel_line();

// Centred in the panel, an odd blank going to the right.
std::string centred(std::string_view text);

// The title as the bulletins head it, "-=-= GLYPHTANGLE =-=-", centred.
std::string title_text(std::string_view title);

// A score's text form right-aligned in its 12 columns, the score colour from its first byte,
// followed by `pad` blanks. A score of 10,000,000 or more has a 13-byte text form, one more than
// its column: the extra byte comes out of the pad, so that the line keeps its columns.
std::string score_cells(float score, std::size_t pad);

}  // namespace bulletin

#endif  // BULLETIN_ANSI_BOX_H_
