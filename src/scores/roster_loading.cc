#include "scores/roster_loading.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/frame.h"
#include "scores/entry_scan.h"
#include "scores/ranking.h"
#include "textio/channels.h"
#include "textio/field_reader.h"

namespace scores {

namespace {

using frame::ErrorNumber;

constexpr double kLowestInteger = -32768;
constexpr double kHighestInteger = 32767;
// One array of positions 0..r at 4 bytes a position may take at most 65,536 bytes; r = 16,383
// needs exactly that, which the allocator cannot give beside its own header.
constexpr double kFirstUnsizable = 16384;
constexpr double kLastPositionOutOfMemory = 16383;

// To the nearest whole number, halves to even; exact for every single. A whole number is odd
// when its half is not whole (halving a whole double is exact).
double round_half_even(double value) {
  const double below = std::floor(value);
  const double rest = value - below;
  const double half = below / 2;
  if (rest > 0.5 || (rest == 0.5 && std::floor(half) != half)) return below + 1;
  return below;
}

// How many entries the count asks for: one for each whole number k from 1 while k <= count. Far
// more than any file could give stays far more.
std::uint64_t entries_counted(float count) {
  constexpr double kMany = 9e18;  // below 2^63
  if (!(count >= 1)) return 0;
  return count >= kMany ? static_cast<std::uint64_t>(kMany)
                        : static_cast<std::uint64_t>(std::floor(count));
}

// The checks of sizing a roster for positions 0..r. Only the best entries are held, so the
// positions themselves are never taken.
void size_from_count(float count, textio::InputChannel input) {
  const double last = round_half_even(count);
  if (!(last >= kLowestInteger && last <= kHighestInteger)) {
    input.fail(ErrorNumber::kOverflow, "a count outside -32,768 to 32,767");
  }
  if (last < 0 || last >= kFirstUnsizable) {
    input.fail(ErrorNumber::kSubscriptOutOfRange, "a count below 0 or of 16,384 or more");
  }
  if (last == kLastPositionOutOfMemory) {
    input.fail(ErrorNumber::kOutOfMemory, "a count of 16,383, one more than a roster may have");
  }
}

template <typename Score, typename ReadScore>
Roster<Score> load_roster(textio::Channels& channels, int number, Sizing sizing, std::size_t kept,
                          ReadScore read_score) {
  Roster<Score> roster;
  // What was being read, for the operator when a read fails: asked only then, it costs the
  // loop nothing.
  std::uint64_t k = 0;
  std::uint64_t entries = 0;
  bool counted = false;
  channels.set_reading_context(number, [&] {
    if (!counted) return std::string("the count of players");
    return "entry " + std::to_string(k + 1) + " of " + std::to_string(entries);
  });
  roster.count = textio::read_single_field(channels, number);
  if (sizing == Sizing::kFromCount) size_from_count(roster.count, channels.input(number));

  BestEntries<Score> best(kept);
  textio::FieldReader fields(channels, number);
  EntryScan scan(fields);
  entries = entries_counted(roster.count);
  counted = true;
  bool passing = false;
  for (; k < entries; ++k) {
    // Most scores fall short of the kept ones, which their text alone shows: once one does, the
    // entries after it are passed over in runs.
    if (passing) {
      k += scan.pass_entries_at_most(best.bar(), entries - k);
      if (k == entries) break;
    }
    // The name of any other entry is held where it was read, in the channel's buffer, until its
    // score shows whether the entry is kept.
    passing = scan.read_entry_passing_score_at_most(best.bar());
    if (passing) continue;
    const Score score = read_score(fields);
    if (best.admits(score)) best.offer(fields.input().held(), score);
  }
  channels.set_reading_context(number, {});
  roster.entries = best.take();
  return roster;
}

}  // namespace

SingleRoster load_single_roster(textio::Channels& channels, int number, Sizing sizing,
                                std::size_t kept) {
  return load_roster<float>(channels, number, sizing, kept,
                            [](textio::FieldReader& fields) { return fields.read_single(); });
}

DoubleRoster load_double_roster(textio::Channels& channels, int number, Sizing sizing,
                                std::size_t kept) {
  return load_roster<double>(channels, number, sizing, kept,
                             [](textio::FieldReader& fields) { return fields.read_double(); });
}

}  // namespace scores
