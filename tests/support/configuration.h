// The configuration file of a test game: the five fields the game itself reads, then the paths of
// the ANSI and the plain bulletin, each line ended by CR LF.
#ifndef SUPPORT_CONFIGURATION_H_
#define SUPPORT_CONFIGURATION_H_

#include <string>
#include <string_view>

namespace testing_support {

inline std::string configuration(std::string_view ansi = "bulletin.ans",
                                 std::string_view plain = "bulletin.txt") {
  return "Glyphtangle\r\nC:\\GAME\r\n4\r\n60\r\nSysop\r\n" + std::string(ansi) + "\r\n" +
         std::string(plain) + "\r\n";
}

// The usual one: bulletin.ans and bulletin.txt in the game directory.
inline const std::string kConfiguration = configuration();

}  // namespace testing_support

#endif  // SUPPORT_CONFIGURATION_H_
