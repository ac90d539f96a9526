#include "host/ascii.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Ascii, OnlyTheAsciiLettersChangeCase) {
  // The neighbours of both letter ranges, and bytes 80h and above, stay as they are.
  EXPECT_EQ(upper_case("`az{@AZ[\xe9\xff"), "`AZ{@AZ[\xe9\xff");
  EXPECT_EQ(lower_case("`az{@AZ[\xc9\xff"), "`az{@az[\xc9\xff");
  EXPECT_TRUE(equal_ignoring_case("Player.DAT", "pLAYER.dat"));
  EXPECT_FALSE(equal_ignoring_case("\xe9t\xe9", "\xc9T\xc9"));
  EXPECT_FALSE(equal_ignoring_case("@", "`"));
  EXPECT_FALSE(equal_ignoring_case("NUL", "NULL"));
}

}  // namespace
}  // namespace host
