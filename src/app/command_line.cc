#include "app/command_line.h"

#include <algorithm>
#include <cstddef>

namespace app {

namespace {

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";
constexpr std::string_view kDryRun = "--dry-run";
constexpr std::string_view kHostHelp = "/?";

// The size test also keeps argument[0] off an empty word, which counts as an operand.
bool is_option(std::string_view argument) {
  // A lone "-" is an operand, as for getopt.
  return (argument.size() > 1 && argument[0] == '-') || argument == kHostHelp;
}

CommandLine refused(std::string text) {
  CommandLine line;
  line.request = CommandLine::Request::kRefused;
  line.refusal = std::move(text);
  return line;
}

std::string quoted(std::string_view text) {
  std::string result = "'";
  result += text;
  result += '\'';
  return result;
}

}  // namespace

// Searches from the back, so the last of a repeated option wins. The view borrows from values and
// must not outlive them.
std::optional<std::string_view> CommandLine::value(std::string_view option) const {
  const auto last = std::find_if(values.rbegin(), values.rend(),
                                 [&](const auto& given) { return given.first == option; });
  if (last == values.rend()) return std::nullopt;
  return last->second;
}

CommandLine read_command_line(std::vector<std::string> arguments, const CommandLineRules& rules) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string& argument = arguments[i];
    if (options_ended || !is_option(argument)) {
      line.operands.push_back(std::move(argument));
      continue;
    }
    if (argument == kEndOfOptions) {
      options_ended = true;
      continue;
    }
    // Only the exact spellings count, never an abbreviation: a typed prefix must not pick an
    // option that does something.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    const std::string_view name = std::string_view(argument).substr(0, equals);
    if (std::find(rules.value_options.begin(), rules.value_options.end(), name) !=
        rules.value_options.end()) {
      if (equals != std::string::npos) {
        line.values.emplace_back(name, argument.substr(equals + 1));
      } else if (i + 1 < arguments.size()) {
        line.values.emplace_back(name, std::move(arguments[++i]));
      } else {
        return refused("option " + quoted(name) + " requires an argument");
      }
      // Every value is a path, and an empty one names nothing: a slip of the command line, told
      // before any file is touched.
      if (line.values.back().second.empty()) {
        return refused("invalid argument '' for " + quoted(name));
      }
      continue;
    }
    if (equals != std::string::npos && (name == kHelp || name == kVersion || name == kDryRun)) {
      return refused("option " + quoted(name) + " doesn't allow an argument");
    }
    if (argument == kDryRun) {
      line.dry_run = true;
      continue;
    }
    if (argument == kHelp || argument == kHostHelp) {
      line.request = CommandLine::Request::kHelp;
      return line;
    }
    if (argument == kVersion) {
      line.request = CommandLine::Request::kShowVersion;
      return line;
    }
    return refused("unrecognized option " + quoted(argument));
  }
  // A word typed after the command must not close a period or reset a game.
  if (!rules.takes_operands && !line.operands.empty()) {
    return refused("extra operand " + quoted(line.operands.front()));
  }
  return line;
}

}  // namespace app
