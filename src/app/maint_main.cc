// maint: closes a playing period in the current directory. The period's leader becomes the
// second entry of hiscore.dat and the roster is emptied for the next period.
#include "app/program_descriptions.h"

int main(int argc, char** argv) { return app::run_program(argc, argv, app::maint()); }
