// gtbull over fuzzed configuration and roster files, failed or crashed at a fuzzed call, with or
// without its standings page and JSON.
#include <cstddef>
#include <cstdint>

#include "app/program_descriptions.h"
#include "whole_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzing::run_fuzzed_program(data, size, app::gtbull(),
                                     {"--html", "page.html", "--json", "page.json"}, {"cfg.txt"},
                                     {"cfg.txt", "player.dat"}, false);
}
