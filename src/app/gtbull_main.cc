// gtbull: writes the top-ten bulletins of the current playing period.
#include "app/program_descriptions.h"

int main(int argc, char** argv) { return app::run_program(argc, argv, app::gtbull()); }
