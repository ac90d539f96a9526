#include "scores/roster_loading.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "frame/frame.h"
#include "scores/string_space.h"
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

// To the nearest whole number, halves to even; exact for every single.
double round_half_even(double value) {
  const double below = std::floor(value);
  const double rest = value - below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) return below + 1;
  return below;
}

// The number of positions the roster is sized for, past position 0.
std::size_t size_from_count(float count, frame::Frame& frame) {
  const double last = round_half_even(count);
  if (!(last >= kLowestInteger && last <= kHighestInteger)) frame.fatal(ErrorNumber::kOverflow);
  if (last < 0 || last >= kFirstUnsizable) frame.fatal(ErrorNumber::kSubscriptOutOfRange);
  if (last == kLastPositionOutOfMemory) frame.fatal(ErrorNumber::kOutOfMemory);
  return static_cast<std::size_t>(last);
}

template <typename Score, typename ReadScore>
Roster<Score> load_roster(textio::Channels& channels, int number, Sizing sizing,
                          ReadScore read_score) {
  frame::Frame& frame = channels.frame();
  Roster<Score> roster;
  roster.count = textio::read_single_field(channels, number);
  if (sizing == Sizing::kFromCount) roster.entries.reserve(size_from_count(roster.count, frame));

  StringSpace space(frame);
  // A double counter stays exact far beyond any count that a file could satisfy.
  for (double k = 1; k <= roster.count; ++k) {
    Entry<Score> entry;
    entry.name = textio::read_string_field(channels, number);
    space.hold(entry.name.size());
    textio::read_string_field(channels, number);  // the note
    entry.score = read_score(channels, number);
    roster.entries.push_back(std::move(entry));
  }
  return roster;
}

}  // namespace

SingleRoster load_single_roster(textio::Channels& channels, int number, Sizing sizing) {
  return load_roster<float>(channels, number, sizing, textio::read_single_field);
}

DoubleRoster load_double_roster(textio::Channels& channels, int number, Sizing sizing) {
  return load_roster<double>(channels, number, sizing, textio::read_double_field);
}

}  // namespace scores
