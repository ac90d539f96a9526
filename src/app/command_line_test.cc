/*
 * Checks read_command_line alone, without running a program: each test hands it a list of
 * arguments and compares the CommandLine that comes back. Two tests walk a table of cases, where a
 * trace tells which row failed, and the last asks value() about a repeated option. The rules give
 * --html and --json as the options with values, and whether operands are taken varies.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {
namespace {

using Request = CommandLine::Request;
using Values = std::vector<std::pair<std::string, std::string>>;

// CommandLineRules holds only a span over this array, so the array has to outlive each call that
// uses it.
constexpr std::string_view kValueOptions[] = {"--html", "--json"};

// Options with values, which the programs' own tests cannot show before a program has one.
TEST(CommandLineReader, TakesValuesAsGnuProgramsDo) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool takes_operands;
    Request request;
    Values values;
    std::vector<std::string> operands;
    std::string refusal;
  };
  // In the case of a value that looks like an option, --html takes "-x" and --json takes "--"
  // without is_option seeing either, so that "--" does not end the options.
  const Case cases[] = {
      {"the value as the next argument",
       {"--html", "page.htm", "cfg"},
       true,
       Request::kRun,
       {{"--html", "page.htm"}},
       {"cfg"},
       ""},
      {"the value after '='",
       {"cfg", "--html=page.htm"},
       true,
       Request::kRun,
       {{"--html", "page.htm"}},
       {"cfg"},
       ""},
      {"an empty value after '='",
       {"--html=", "cfg"},
       true,
       Request::kRefused,
       {},
       {},
       "invalid argument '' for '--html'"},
      {"an empty value as the next argument",
       {"--json", "", "cfg"},
       true,
       Request::kRefused,
       {},
       {},
       "invalid argument '' for '--json'"},
      {"a value that looks like an option",
       {"--html", "-x", "--json", "--"},
       false,
       Request::kRun,
       {{"--html", "-x"}, {"--json", "--"}},
       {},
       ""},
      {"after '--' an option is an operand",
       {"--", "--html", "x"},
       true,
       Request::kRun,
       {},
       {"--html", "x"},
       ""},
      {"a missing value",
       {"cfg", "--html"},
       true,
       Request::kRefused,
       {},
       {},
       "option '--html' requires an argument"},
      {"no abbreviation",
       {"--htm", "x"},
       true,
       Request::kRefused,
       {},
       {},
       "unrecognized option '--htm'"},
      {"help after a value",
       {"--html", "x", "--help"},
       false,
       Request::kHelp,
       {{"--html", "x"}},
       {},
       ""},
      {"an operand where none is taken",
       {"--html", "x", "y", "z"},
       false,
       Request::kRefused,
       {},
       {},
       "extra operand 'y'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reader takes its arguments by value and moves strings out of them; passing c.arguments
    // makes a copy, so the table stays whole.
    const CommandLine line = read_command_line(
        c.arguments, {.value_options = kValueOptions, .takes_operands = c.takes_operands});
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.refusal, c.refusal);
    // refused() builds a new CommandLine, so values and operands read before the refusal are not
    // in it; the request and the text are what count.
    if (c.request != Request::kRefused) {
      EXPECT_EQ(line.values, c.values);
      EXPECT_EQ(line.operands, c.operands);
    }
  }
}

// "--dry-run" is every program's, wherever it stands before "--", and asks nothing itself.
TEST(CommandLineReader, TakesTheDryRunAnywhereAmongTheOptions) {
  const struct {
    std::vector<std::string> arguments;
    bool dry_run;
    std::vector<std::string> operands;
  } cases[] = {
      {{"--dry-run", "cfg"}, true, {"cfg"}},
      {{"cfg", "--html", "x", "--dry-run", "--dry-run"}, true, {"cfg"}},
      {{"--", "--dry-run"}, false, {"--dry-run"}},
      {{"cfg"}, false, {"cfg"}},
  };
  for (const auto& c : cases) {
    // The trace shows the first argument, so no row may have an empty list.
    SCOPED_TRACE(c.arguments.front());
    const CommandLine line =
        read_command_line(c.arguments, {.value_options = kValueOptions, .takes_operands = true});
    EXPECT_EQ(line.request, Request::kRun);
    EXPECT_EQ(line.dry_run, c.dry_run);
    EXPECT_EQ(line.operands, c.operands);
  }
}

// value() searches from the end: "a" is stored before "b", so --html gives "b", and an option that
// was not given gives nullopt, not an empty string.
TEST(CommandLineReader, TheLastValueOfARepeatedOptionCounts) {
  const CommandLine line = read_command_line({"--html=a", "--json", "j", "--html", "b"},
                                             {.value_options = kValueOptions});
  EXPECT_EQ(line.value("--html"), "b");
  EXPECT_EQ(line.value("--json"), "j");
  EXPECT_EQ(line.value("--other"), std::nullopt);
}

}  // namespace
}  // namespace app
