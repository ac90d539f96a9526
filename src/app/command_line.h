// The command line of a program, read as GNU programs read theirs: options may stand anywhere
// before "--", a long option takes its value as "--name VALUE" or "--name=VALUE", and the
// operands are judged only once every option has been read. The first option that is answered or
// refused decides, so "gtinit x --help" is answered and "maint --bogus x" refused for its option.
// "/?", the help request of the DOS family, is "--help". "--dry-run", which every program takes,
// asks for a run that writes nothing (textio/dry_run.h).
#ifndef APP_COMMAND_LINE_H_
#define APP_COMMAND_LINE_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// What a program accepts besides "--help" and "--version".
struct CommandLineRules {
  // Long options whose value is a path ("--html"), which may not be empty.
  std::span<const std::string_view> value_options;
  bool takes_operands = false;  // gtbull's configuration path
};

struct CommandLine {
  enum class Request { kRun, kHelp, kShowVersion, kRefused };
  Request request = Request::kRun;
  // Why the command line was refused, as the first line of the refusal says it after the
  // program's name: "unrecognized option '-h'", "extra operand 'foo'".
  std::string refusal;
  std::vector<std::pair<std::string, std::string>> values;  // option and value, in their order
  std::vector<std::string> operands;                        // without the "--"
  bool dry_run = false;

  // The value given last to `option`, as GNU programs take a repeated option.
  std::optional<std::string_view> value(std::string_view option) const;
};

CommandLine read_command_line(std::vector<std::string> arguments, const CommandLineRules& rules);

}  // namespace app

#endif  // APP_COMMAND_LINE_H_
