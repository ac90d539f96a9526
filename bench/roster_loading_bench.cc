// Loading a roster of 100,000 entries as gtbull loads it (the ten best scores as singles) and as
// maint loads it (the leader, a double), over the in-memory system, so that the figure is that of
// the field reading alone: the time an entry. The rosters are those of bench/whole_runs.py: the
// game's own form, one field a line, and the same entries with their three fields on one line.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>

#include "scores/game_files.h"
#include "scores/roster_loading.h"
#include "support/fake_program.h"
#include "textio/channels.h"

namespace {

constexpr std::size_t kEntries = 100'000;

enum class Form { kLines, kOneLine };

std::string roster(Form form) {
  const char* const first[] = {"Ann",  "Bob", "Carla", "Dmitri", "Eve", "Farah", "Gus", "Hana",
                               "Ivan", "Jo",  "Kenji", "Lucia",  "Mo",  "Nadia", "Olu", "Priya"};
  const char* const last[] = {"Okafor",    "Lindqvist", "Watanabe",  "Moreau", "Kaya",
                              "Fernandez", "Solberg",   "Natarajan", "Renn",   "O'Brien"};
  const char* const between = form == Form::kLines ? "\r\n" : ",";
  std::mt19937 random(1);
  std::string bytes = " " + std::to_string(kEntries) + " \r\n";
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const int score = std::uniform_int_distribution<int>(-500, 19499)(random);
    std::string text = k % 8 != 0 ? std::to_string(score) : std::to_string(score) + ".5";
    if (text[0] != '-') text = " " + text;
    bytes += std::string(first[k % 16]) + " " + last[(k / 16) % 10] + " " + std::to_string(k) +
             between + "lvl " + std::to_string(1 + k % 9) + between + text + " \r\n";
  }
  return bytes;
}

template <typename Load>
void load(benchmark::State& state, Form form, Load load_roster) {
  testing_support::FakeProgram program;
  program.seam->add_file("/game/player.dat", roster(form));
  for (auto _ : state) {
    program.run([&] {
      program.channels.open_channel(scores::kRosterFile, scores::kFileChannel,
                                    textio::Mode::kInput);
      benchmark::DoNotOptimize(load_roster(program.channels));
      program.channels.close_channel(scores::kFileChannel);
    });
    program.seam->clear_records();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEntries));
}

void Gtbull(benchmark::State& state, Form form) {
  load(state, form, [](textio::Channels& channels) {
    return scores::load_single_roster(channels, scores::kFileChannel, scores::Sizing::kUnbounded,
                                      10);
  });
}

void Maint(benchmark::State& state, Form form) {
  load(state, form, [](textio::Channels& channels) {
    return scores::load_double_roster(channels, scores::kFileChannel, scores::Sizing::kUnbounded,
                                      1);
  });
}

BENCHMARK_CAPTURE(Gtbull, Lines, Form::kLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Maint, Lines, Form::kLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Gtbull, OneLine, Form::kOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Maint, OneLine, Form::kOneLine)->Unit(benchmark::kMillisecond);

}  // namespace
