#include "frame/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake/fake_seam.h"
#include "frame/frame.h"
#include "host/process.h"

namespace frame {
namespace {

// The command tail as the frame hands it to a main routine: the host's arguments joined, then
// shaped.
std::string command_tail_of(std::vector<std::string> arguments) {
  host::FakeSeam seam;
  host::Process process(seam, std::move(arguments));
  return Frame(process, "GTBULL  ").command_tail();
}

struct TailCase {
  std::vector<std::string> arguments;
  std::string expected;
};

TEST(CommandTail, SkipsLeadingBlanksCutsAtCrOrNulAndUpperCasesLetters) {
  using namespace std::string_literals;
  const TailCase cases[] = {
      {{"  cfg.txt"}, "CFG.TXT"},
      {{"cfg  "}, "CFG  "},              // trailing blanks kept
      {{"\tcfg.txt"}, "\tCFG.TXT"},      // only 20h is a blank to skip
      {{"", "", "cfg.txt"}, "CFG.TXT"},  // empty arguments join as leading blanks
      {{"c:\\game\\bull.cfg", "x"}, "C:\\GAME\\BULL.CFG X"},
      {{"cfg\rrest"}, "CFG"},
      {{"cfg\0rest"s}, "CFG"},
      {{"`az{@[Z"}, "`AZ{@[Z"},  // only a to z change
      {{"\xe9t\xe9\x80\xff"}, "\xe9T\xe9\x80\xff"},
      {{"   "}, ""},
      {{}, ""},
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(command_tail_of(c.arguments), c.expected);
  }
}

}  // namespace
}  // namespace frame
