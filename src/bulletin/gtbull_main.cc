// gtbull: writes the top-ten bulletins of the current playing period.
#include <string_view>

#include "bulletin/bulletin_run.h"
#include "frame/module_name.h"
#include "textio/program.h"

namespace {

// Adjacent literals join into one string, so each line of the help must carry its own newline. The
// sixth and seventh fields named here must agree with what run_bulletin reads from CONFIG.
constexpr std::string_view kHelp =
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

}  // namespace

int main(int argc, char** argv) {
  // A default argument does not travel with a function passed by name, so run_bulletin's caller
  // has to supply its StandingsOutputs as well.
  return textio::run_program(argc, argv, {"gtbull", frame::kGtbullModuleName, kHelp},
                             bulletin::run_bulletin);
}
