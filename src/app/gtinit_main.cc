// gtinit: sets up the game's data files in the current directory, an empty roster and a
// high-score file with two blank entries.
#include "app/program_descriptions.h"

int main(int argc, char** argv) { return app::run_program(argc, argv, app::gtinit()); }
