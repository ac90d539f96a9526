#include "host/short_name.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct ShapeCase {
  const char* component;
  const char* form;  // nullptr: the component has no 8.3 form
};

TEST(ShortNameForm, ShapesComponentsLikeTheHost) {
  const ShapeCase cases[] = {
      {"player.dat", "PLAYER.DAT"},
      {"bulletin.ansi", "BULLETIN.ANS"},  // extension cut to 3 bytes
      {"longbulletin", "LONGBULL.ETI"},   // ninth name byte starts the extension
      {"bulletins", "BULLETIN.S"},
      {"ABCDEFGHIJKLM", "ABCDEFGH.IJK"},
      {"subdirect", "SUBDIREC.T"},
      {"x.txt ", "X.TXT"},  // trailing blank beyond the extension is dropped
      {"x ", "X "},         // a blank is an ordinary byte
      {"*", "*"},
      {"x?.txt", "X?.TXT"},
      {"\xe9t\xe9", "\xe9T\xe9"},  // bytes 80h and above pass unchanged
      {"", ""},
      {"a.b.c", nullptr},
      {"x.t.", nullptr},
      {".x", nullptr},
      {"...", nullptr},
      {".profile", nullptr},       // hidden entries have no 8.3 form
      {"abcdefghi.txt", nullptr},  // the placed dot makes the written one a second dot
      {"x+y", nullptr},
      {"a;b", nullptr},
      {"a\tb", nullptr},
      {"com3:", nullptr},
      {"a]", nullptr},
      {"a|b", nullptr},
  };
  for (const ShapeCase& c : cases) {
    const auto form = short_name_form(c.component);
    if (c.form == nullptr) {
      EXPECT_FALSE(form.has_value()) << c.component;
    } else {
      ASSERT_TRUE(form.has_value()) << c.component;
      EXPECT_EQ(*form, c.form) << c.component;
    }
  }
}

}  // namespace
}  // namespace host
