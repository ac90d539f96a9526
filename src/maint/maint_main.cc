// maint: closes a playing period in the current directory. The period's leader becomes the
// second entry of hiscore.dat and the roster is emptied for the next period.
#include <string_view>

#include "frame/module_name.h"
#include "maint/close_out.h"
#include "textio/program.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: maint\n"
    "Close the playing period: record the leader of the roster player.dat as the second entry\n"
    "of hiscore.dat, keep its first entry, and empty the roster, in the current directory.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status is 0 on success, otherwise the number of the error reported.\n"
    "See maint(1).\n";

}  // namespace

int main(int argc, char** argv) {
  return textio::run_program(argc, argv, {"maint", frame::kMaintModuleName, kHelp},
                             maint::close_period);
}
