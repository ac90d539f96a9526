/*
 * Ties each of the three programs to its help text, its options, its main routine and its tables
 * of steps and statuses, in one ProgramInfo that run_program works from. run_program reads the
 * command line by the rules given here, calls the help function only for a help request, and
 * otherwise calls the main routine inside the frame. The small run_ functions turn the parsed
 * options into the arguments of the module that does the work. The help functions and the
 * ProgramInfo use the same status table, so both tell of the same failures.
 */
#include "app/program_descriptions.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/steps.h"
#include "bulletin/bulletin_run.h"
#include "bulletin/steps.h"
#include "frame/error_number.h"
#include "frame/steps.h"
#include "host/real_host.h"
#include "init/data_files.h"
#include "init/steps.h"
#include "maint/close_out.h"
#include "maint/steps.h"

namespace app {

namespace {

using frame::ErrorNumber;

// The help texts, in GNU's form and within 80 columns: the usage, what the program does, its
// options, then the exit statuses. The numbers a failure can give are listed with their messages
// below, from the program's table of failures.
constexpr std::string_view kGtbullHelp =
    "Usage: gtbull [--dry-run] [--html PAGE] [--json FILE]\n"
    "              [--history CSV [--fame ANSI]] [--] CONFIG\n"
    "  or:  gtbull --help | --version\n"
    "Write the top-ten bulletins of the current playing period: rank the players\n"
    "of player.dat in the current directory and write an ANSI bulletin and a plain\n"
    "one to the paths in the sixth and seventh fields of the configuration file\n"
    "CONFIG.\n"
    "\n"
    "      --html=PAGE    then also write the standings as a web page to PAGE\n"
    "      --json=FILE    then also write the standings as JSON to FILE\n"
    "      --history=CSV  add the closed periods of maint's history.csv CSV to them\n"
    "      --fame=ANSI    then also write their hall of fame as an ANSI bulletin\n"
    "      --dry-run      write nothing: judge each file as the run would, then\n"
    "                     print the files it would write and the players it ranks\n"
    "      --help         display this help and exit (/? does the same)\n"
    "      --version      output version information and exit\n"
    "PAGE, FILE, CSV and ANSI are paths as typed, not made into DOS names; CSV is\n"
    "read before anything is written, each other one replaced whole, after both\n"
    "bulletins are written.\n"
    "\n"
    "Exit status:\n"
    "  0  the bulletins, and the standings asked for, were written (or would be)\n";

// Ends with the line of status 0, because help_text goes on from there with the other statuses.
// Nothing ties the options listed here to kMaintValueOptions, so a new option has to be added in
// both.
constexpr std::string_view kMaintHelp =
    "Usage: maint [--dry-run] [--archive DIR]\n"
    "  or:  maint --help | --version\n"
    "Close the playing period of the game in the current directory: record the\n"
    "leader of the roster player.dat as the second entry of hiscore.dat, keep its\n"
    "first entry, and empty the roster. maint takes no operands.\n"
    "\n"
    "      --archive=DIR  first keep the closing roster in the folder DIR, as\n"
    "                     player-YYYYMMDD-HHMMSS.dat, and add its line to\n"
    "                     DIR/history.csv (DIR as typed, not made a DOS name)\n"
    "      --dry-run      write nothing: judge each file as the run would, then\n"
    "                     print the files, the leader and the line of history.csv\n"
    "      --help         display this help and exit (/? does the same)\n"
    "      --version      output version information and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the period was closed (or would be)\n";

// Lists no option with a value, in keeping with the empty rules in gtinit()'s ProgramInfo.
constexpr std::string_view kGtinitHelp =
    "Usage: gtinit [--dry-run]\n"
    "  or:  gtinit --help | --version\n"
    "Write the empty roster player.dat and the high-score file hiscore.dat with\n"
    "two blank entries in the current directory, replacing any that exist: every\n"
    "score recorded in them is lost. gtinit takes no operands.\n"
    "\n"
    "      --dry-run  write nothing: judge both files as the run would, then print\n"
    "                 which it would create or replace\n"
    "      --help     display this help and exit (/? does the same)\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status:\n"
    "  0  both files were written (or would be)\n";

// Where the whole manual is: the manual page, or on a host whose package carries the manual
// pages as text files, the text file in the package's doc folder.
std::string manual_line(std::string_view name) {
  std::string line;
#ifdef GT_MANUAL_AS_TEXT
  // For gtbull this gives "doc\gtbull.txt in the folder that holds bin\gtbull.exe."
  line = "Full documentation: doc\\";
  line += name;
  line += ".txt in the folder that holds bin\\";
  line += name;
  line += ".exe.\n";
#else
  line = "Full documentation: the manual page ";
  line += name;
  line += "(1), shown by 'man ";
  line += name;
  line += "'.\n";
#endif
  return line;
}

// The head, the statuses that no run gives, the error numbers that the program's runs can give on
// this host in two columns read downwards, and where the manual is.
// What a refused command line is for every program; gtbull's options may also name a file of
// the run.
constexpr std::string_view kRefusedMeaning = "a refused option or operand; no file was touched\n";
// The five blanks put the second line under the first, which help_text starts after two blanks, a
// one-digit status and two more blanks. The text must end its own line, as help_text adds no line
// end after it.
constexpr std::string_view kGtbullRefusedMeaning =
    "a refused option or operand, an output over a file of the\n"
    "     run, or --fame without --history; no file was touched\n";

// Keeps the order of the status table, without sorting, and fills the left column first. With five
// errors there are three rows: the first shows entries 0 and 3, the second 1 and 4, the third
// entry 2 alone.
std::string help_text(std::string_view name, std::string_view head,
                      std::span<const frame::StatusRow> statuses,
                      std::string_view refused = kRefusedMeaning) {
  std::vector<ErrorNumber> errors;
  for (const frame::StatusRow& status : statuses) {
    // A number that cannot occur on this host's family is left out, so the help text differs
    // between hosts.
    if (frame::holds_on(status.hosts, host::RealHost::kFamily)) errors.push_back(status.number);
  }
  // Two blanks, a two-digit number and one blank take 5 columns, which leaves 27 for the message;
  // resize cuts a longer one in the left column.
  constexpr std::size_t kColumnWidth = 32;
  std::string text(head);
  // These two statuses are printed from the constants that run_over returns, so the text follows
  // them if they change. They belong to no program's status table.
  text += "  " + std::to_string(kAnswerNotWritten) +
          "  the text of --help, --version or --dry-run could not be written\n";
  text += "  " + std::to_string(kRefusedCommandLine) + "  ";
  text += refused;
  text += "  otherwise the error number of the report on standard output:\n";
  // Rounded up, so that an odd count leaves its extra entry at the foot of the left column; an
  // empty list gives no rows.
  const std::size_t rows = (errors.size() + 1) / 2;
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t index = row; index < errors.size(); index += rows) {
      std::string cell = "  ";
      const int number = static_cast<int>(errors[index]);
      if (number < 10) cell += ' ';
      cell += std::to_string(number);
      cell += ' ';
      cell += frame::error_message(errors[index]);
      // Only a cell with another to its right is padded, so no row gets trailing blanks from this.
      if (index + rows < errors.size()) cell.resize(kColumnWidth, ' ');
      text += cell;
    }
    text += '\n';
  }
  text += manual_line(name);
  return text;
}

// Each name serves both the list of accepted options and the lookup in run_gtbull, so the two
// cannot differ in spelling. The names stand without "=", since the reader cuts the argument there
// before it compares.
constexpr std::string_view kPageOption = "--html";
constexpr std::string_view kJsonOption = "--json";
constexpr std::string_view kHistoryOption = "--history";
constexpr std::string_view kFameOption = "--fame";
constexpr std::string_view kGtbullValueOptions[] = {kPageOption, kJsonOption, kHistoryOption,
                                                    kFameOption};

// Copies the value, so the result does not depend on the life of the command line. Nullopt means
// that the option was not given; an empty string cannot come out of a run, since read_command_line
// refuses empty values.
std::optional<std::string> value_of(const CommandLine& line, std::string_view option) {
  const std::optional<std::string_view> value = line.value(option);
  if (!value) return std::nullopt;
  return std::string(*value);
}

// Passes on the options only. By now run_over has moved line.operands into the host::Process under
// this frame, so CONFIG must not be looked for in line.
void run_gtbull(textio::Channels& channels, frame::Frame& frame, const CommandLine& line) {
  bulletin::run_bulletin(channels, frame,
                         {.page = value_of(line, kPageOption),
                          .json = value_of(line, kJsonOption),
                          .history = value_of(line, kHistoryOption),
                          .fame = value_of(line, kFameOption)});
}

// An option has to be in the array below to be accepted; one that run_maint only looked up would
// be refused as unrecognized.
constexpr std::string_view kArchiveOption = "--archive";
constexpr std::string_view kMaintValueOptions[] = {kArchiveOption};

void run_maint(textio::Channels& channels, frame::Frame& frame, const CommandLine& line) {
  maint::close_period(channels, frame, value_of(line, kArchiveOption));
}

// The command line goes unused: gtinit has no options with values, and run_over has already acted
// on --dry-run by giving the channels a DryRun. That holds for the other two main routines as
// well, which is why none of them looks at dry_run.
void run_gtinit(textio::Channels& channels, frame::Frame& frame, const CommandLine&) {
  init::initialize_data_files(channels, frame);
}

// The help texts are made when they are asked for, not at each run's start.
std::string gtbull_help() {
  return help_text("gtbull", kGtbullHelp, bulletin::kStatuses, kGtbullRefusedMeaning);
}
// Takes the default meaning of a refused command line.
std::string maint_help() { return help_text("maint", kMaintHelp, maint::kStatuses); }
std::string gtinit_help() { return help_text("gtinit", kGtinitHelp, init::kStatuses); }

}  // namespace

// The object is built at the first call and lasts until the program ends, so callers may keep the
// reference. Its spans point at arrays that must last as long, which is why the option lists are
// at namespace scope.
const ProgramInfo& gtbull() {
  // Operands are taken here, but the reader does not check how many there are.
  static const ProgramInfo program{
      .name = "gtbull",
      .module_name = "GTBULL  ",
      .help = gtbull_help,
      .main_routine = run_gtbull,
      .command_line = {.value_options = kGtbullValueOptions, .takes_operands = true},
      .steps = bulletin::kSteps,
      .statuses = bulletin::kStatuses};
  return program;
}

const ProgramInfo& maint() {
  // takes_operands keeps its default of false, so "maint foo" ends as "extra operand 'foo'" before
  // the frame exists or a file is touched. The module name is padded by hand to 8 bytes: five
  // letters and three blanks.
  static const ProgramInfo program{.name = "maint",
                                   .module_name = "MAINT   ",
                                   .help = maint_help,
                                   .main_routine = run_maint,
                                   .command_line = {.value_options = kMaintValueOptions},
                                   .steps = maint::kSteps,
                                   .statuses = maint::kStatuses};
  return program;
}

const ProgramInfo& gtinit() {
  // With empty rules only --dry-run, --help, /?, --version and "--" are accepted; "gtinit
  // --html=x" is refused as "unrecognized option '--html=x'".
  static const ProgramInfo program{.name = "gtinit",
                                   .module_name = "GTINIT  ",
                                   .help = gtinit_help,
                                   .main_routine = run_gtinit,
                                   .command_line = {},
                                   .steps = init::kSteps,
                                   .statuses = init::kStatuses};
  return program;
}

}  // namespace app
