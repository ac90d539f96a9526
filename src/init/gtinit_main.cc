// gtinit: sets up the game's data files in the current directory, an empty roster and a
// high-score file with two blank entries.
#include <string_view>

#include "frame/module_name.h"
#include "init/data_files.h"
#include "textio/program.h"

namespace {

constexpr std::string_view kHelp =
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

int main(int argc, char** argv) {
  return textio::run_program(argc, argv, {"gtinit", frame::kGtinitModuleName, kHelp},
                             init::initialize_data_files);
}
