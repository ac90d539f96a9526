/*
 * Describes the three programs for run_program: command name, module name, help text and main
 * routine. The help texts are complete literals, printed as they stand, and the main routines are
 * the work functions themselves, which run_program calls with the channels and the frame. The
 * options "--help" and "--version" are answered there, before a main routine starts.
 */
#include "app/programs.h"

#include <string_view>

#include "bulletin/bulletin_run.h"
#include "init/data_files.h"
#include "maint/close_out.h"

namespace app {

namespace {

constexpr std::string_view kGtbullHelp =
    "Usage: gtbull CONFIG\n"
    "Write the top-ten bulletins of the current playing period: rank the players of player.dat\n"
    "in the current directory and write an ANSI bulletin and a plain one to the paths in the\n"
    "sixth and seventh fields of the configuration file CONFIG.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 on success, otherwise the number of the error reported.\n"
    "See gtbull(1).\n";

constexpr std::string_view kMaintHelp =
    "Usage: maint\n"
    "Close the playing period: record the leader of the roster player.dat as the second entry\n"
    "of hiscore.dat, keep its first entry, and empty the roster, in the current directory.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 on success, otherwise the number of the error reported.\n"
    "See maint(1).\n";

constexpr std::string_view kGtinitHelp =
    "Usage: gtinit\n"
    "Write the empty roster player.dat and the high-score file hiscore.dat with two blank\n"
    "entries in the current directory, replacing any that exist.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 on success, otherwise the number of the error reported.\n"
    "See gtinit(1).\n";

}  // namespace

// The values are matched by position, so their order must follow ProgramInfo's. The static object
// is built on the first call, and later calls return the same one.
const ProgramInfo& gtbull() {
  static const ProgramInfo program{"gtbull", "GTBULL  ", kGtbullHelp, bulletin::run_bulletin};
  return program;
}

// The module name is filled with blanks to 8 bytes: "MAINT" needs three, "GTINIT" two.
const ProgramInfo& maint() {
  static const ProgramInfo program{"maint", "MAINT   ", kMaintHelp, maint::close_period};
  return program;
}

const ProgramInfo& gtinit() {
  static const ProgramInfo program{"gtinit", "GTINIT  ", kGtinitHelp, init::initialize_data_files};
  return program;
}

}  // namespace app
