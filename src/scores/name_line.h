// Names in hiscore.dat: the line text that the field reader reads back as the same name.
#ifndef SCORES_NAME_LINE_H_
#define SCORES_NAME_LINE_H_

#include <string>
#include <string_view>

namespace scores {

// A name stands bare on its line unless the field reader would then read something else: one
// that holds a comma, CR or LF, begins with a blank or TAB or ends with a blank goes in quotation
// marks. So plain names are written as they are, the empty name as an empty line.
//
// Every name that the field reader delivers reads back unchanged. A name the reader could not
// have delivered is written in the nearest form that still reads back as one field: without NUL
// and 1Ah bytes, and, when it holds a quotation mark and could not stand bare, without its
// quotation marks.
std::string name_line_text(std::string_view name);

}  // namespace scores

#endif  // SCORES_NAME_LINE_H_
