// gtbull over fuzzed configuration, roster and history files, failed or crashed at a fuzzed call,
// with or without the history read back as the page's hall of fame and as its own bulletin.
#include <cstddef>
#include <cstdint>

#include "app/program_descriptions.h"
#include "whole_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzing::run_fuzzed_program(
      data, size, app::gtbull(),
      {"--history", "history.csv", "--fame", "fame.ans", "--html", "page.html"}, {"cfg.txt"},
      {"cfg.txt", "player.dat", "history.csv"}, false);
}
