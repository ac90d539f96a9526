#include "textio/path_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace textio {
namespace {

using frame::ErrorNumber;

// Only C is known, with GAME as its directory. A relative path on D therefore fails with
// kDeviceUnavailable, while "d:\x.txt" never needs the lookup and succeeds.
StartingPoint game_directory_on_c() {
  return {'C', [](char drive) -> std::optional<std::string> {
            if (drive == 'C') return std::string("GAME");
            return std::nullopt;
          }};
}

struct PathCase {
  const char* path;
  const char* host_path;  // the expected host path, when the rules accept the path
  ErrorNumber error;
};

TEST(MakeHostPath, FollowsThePathRules) {
  // Without a dot, bytes past the eighth become the extension and those past the eleventh are
  // dropped: "longbulletin" gives LONGBULL.ETI. With a dot, nine bytes before it are refused, as
  // "abcdefghi.txt" shows. Likewise the blank of "x.txt " falls past the three-byte extension and
  // goes, but the one in "x " stays.
  const PathCase cases[] = {
      {"player.dat", "C:\\GAME\\PLAYER.DAT", ErrorNumber::kNone},
      {"bulletin.ansi", "C:\\GAME\\BULLETIN.ANS", ErrorNumber::kNone},
      {"longbulletin", "C:\\GAME\\LONGBULL.ETI", ErrorNumber::kNone},
      {"..\\x.txt", "C:\\X.TXT", ErrorNumber::kNone},
      {"sub/dir/x.txt", "C:\\GAME\\SUB/DIR/X.TXT", ErrorNumber::kNone},
      {"d:\\x.txt", "D:\\X.TXT", ErrorNumber::kNone},
      {"x.abcd", "C:\\GAME\\X.ABC", ErrorNumber::kNone},
      {"ABCDEFGHIJKLM", "C:\\GAME\\ABCDEFGH.IJK", ErrorNumber::kNone},
      {"subdirect\\x", "C:\\GAME\\SUBDIREC.T\\X", ErrorNumber::kNone},
      {"*\\x.txt", "C:\\GAME\\*\\X.TXT", ErrorNumber::kNone},
      {"x.txt ", "C:\\GAME\\X.TXT", ErrorNumber::kNone},
      {"x ", "C:\\GAME\\X ", ErrorNumber::kNone},
      {"CFG  ", "C:\\GAME\\CFG  ", ErrorNumber::kNone},
      {".\\a\\.\\b", "C:\\GAME\\A\\B", ErrorNumber::kNone},
      {"a\\..", "C:\\GAME\\", ErrorNumber::kNone},
      {"..", "C:\\", ErrorNumber::kNone},
      {"\\x", "C:\\X", ErrorNumber::kNone},
      {"c:x", "C:\\GAME\\X", ErrorNumber::kNone},
      {"NUL", "C:\\GAME\\NUL", ErrorNumber::kNone},
      {"LPT1", "C:\\GAME\\LPT1", ErrorNumber::kNone},
      {"\xe9t\xe9.dat", "C:\\GAME\\\xe9T\xe9.DAT", ErrorNumber::kNone},
      {"..\\..\\x", nullptr, ErrorNumber::kBadFileName},
      {"\\..", nullptr, ErrorNumber::kBadFileName},
      {"a.b.c", nullptr, ErrorNumber::kBadFileName},
      {"x.t.", nullptr, ErrorNumber::kBadFileName},
      {".x", nullptr, ErrorNumber::kBadFileName},
      {"...", nullptr, ErrorNumber::kBadFileName},
      {"x+y", nullptr, ErrorNumber::kBadFileName},
      {"a;b", nullptr, ErrorNumber::kBadFileName},
      {"*.txt", nullptr, ErrorNumber::kBadFileName},
      {"x?.txt", nullptr, ErrorNumber::kBadFileName},
      {"x.txt*", nullptr, ErrorNumber::kBadFileName},
      {"abcdefghi.txt", nullptr, ErrorNumber::kBadFileName},
      {"LPT4:", nullptr, ErrorNumber::kBadFileName},
      {"COM3:", nullptr, ErrorNumber::kBadFileName},
      {"CON:", nullptr, ErrorNumber::kBadFileName},
      {"a\x01", nullptr, ErrorNumber::kBadFileName},
      {"d:x.txt", nullptr, ErrorNumber::kDeviceUnavailable},
  };
  for (const PathCase& c : cases) {
    const HostPath result = make_host_path(c.path, game_directory_on_c());
    EXPECT_EQ(result.error, c.error) << c.path;
    // Refused paths have a null host_path, so only their error is compared.
    if (c.host_path != nullptr) {
      EXPECT_EQ(result.path, c.host_path) << c.path;
    }
  }
}

TEST(MakeHostPath, HoldsAtMost129Bytes) {
  // "C:\GAME\" is 8 bytes; each "ABCDEFGH\" component adds 9.
  std::string path;
  for (int i = 0; i < 13; ++i) path += "abcdefgh\\";  // 8 + 117 = 125 bytes
  // Four more bytes reach 129, the last length allowed; the five of "abcde" would make 130.
  const HostPath fits = make_host_path(path + "abcd", game_directory_on_c());
  EXPECT_EQ(fits.error, ErrorNumber::kNone);
  EXPECT_EQ(fits.path.size(), 129u);
  EXPECT_EQ(make_host_path(path + "abcde", game_directory_on_c()).error, ErrorNumber::kBadFileName);
  // Dropped bytes do not count: the extension limit drops them before they enter.
  std::string shorter;
  for (int i = 0; i < 12; ++i) shorter += "abcdefgh\\";  // 8 + 108 = 116 bytes
  // The last component enters as ABCDEFGH.IJK, 12 bytes, giving 116 + 12 = 128. With its whole
  // extension it would be 17 bytes and the path 133, over the limit.
  const HostPath dropped = make_host_path(shorter + "abcdefgh.ijklmnop", game_directory_on_c());
  EXPECT_EQ(dropped.error, ErrorNumber::kNone);
  EXPECT_EQ(dropped.path.size(), 128u);
}

TEST(MakeHostPath, TakesTheCurrentDirectoryAsTheHostGivesIt) {
  // An empty directory stands for the root and must not add a second backslash.
  const StartingPoint root{'C', [](char) { return std::optional<std::string>(""); }};
  EXPECT_EQ(make_host_path("x", root).path, "C:\\X");
  // The host's directory keeps its lower-case letters because only the components of the given
  // path are put in short form. ".." can still climb out of it, dropping "Bob" here.
  const StartingPoint mixed{'C', [](char) { return std::optional<std::string>("home\\Bob"); }};
  EXPECT_EQ(make_host_path("x", mixed).path, "C:\\home\\Bob\\X");
  EXPECT_EQ(make_host_path("..\\x", mixed).path, "C:\\home\\X");
  // "C:\" and 130 bytes make 133, so the directory alone breaks the limit before "x" is reached.
  const StartingPoint deep{'C',
                           [](char) { return std::optional<std::string>(std::string(130, 'a')); }};
  EXPECT_EQ(make_host_path("x", deep).error, ErrorNumber::kBadFileName);
}

TEST(NamesReservedDevice, NeedsTheColonAfterFourBytes) {
  // Case does not matter, and text after the colon does not prevent a match.
  EXPECT_TRUE(names_reserved_device("lpt1:"));
  EXPECT_TRUE(names_reserved_device("SCRN:"));
  EXPECT_TRUE(names_reserved_device("pipe:x"));
  EXPECT_TRUE(names_reserved_device("Scrn:x"));
  EXPECT_FALSE(names_reserved_device("LPT4:"));
  // Here the colon is the fourth byte rather than the fifth, and in the next two cases there is
  // none.
  EXPECT_FALSE(names_reserved_device("CON:"));
  EXPECT_FALSE(names_reserved_device("LPT1"));
  EXPECT_FALSE(names_reserved_device("NUL"));
}

}  // namespace
}  // namespace textio
