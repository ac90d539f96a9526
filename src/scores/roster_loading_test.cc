#include "scores/roster_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "numeric/number_parse.h"
#include "support/fake_program.h"
#include "textio/channels.h"

namespace scores {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

constexpr int kChannel = 2;

struct Loaded {
  ErrorNumber error = ErrorNumber::kNone;
  float count = 0;
  std::vector<std::pair<std::string, double>> entries;
};

template <typename Load>
Loaded load(const std::string& bytes, Load load_roster) {
  FakeProgram program;
  program.seam->add_file("/game/player.dat", bytes);
  Loaded loaded;
  loaded.error = program.run([&] {
    program.channels.open_channel("player.dat", kChannel, textio::Mode::kInput);
    const auto roster = load_roster(program.channels);
    loaded.count = roster.count;
    for (const auto& entry : roster.entries) loaded.entries.emplace_back(entry.name, entry.score);
  });
  return loaded;
}

Loaded load_single(const std::string& bytes, Sizing sizing = Sizing::kFromCount,
                   std::size_t kept = 10) {
  return load(bytes,
              [&](textio::Channels& c) { return load_single_roster(c, kChannel, sizing, kept); });
}

Loaded load_double(const std::string& bytes, Sizing sizing = Sizing::kUnbounded,
                   std::size_t kept = 10) {
  return load(bytes,
              [&](textio::Channels& c) { return load_double_roster(c, kChannel, sizing, kept); });
}

using Entries = std::vector<std::pair<std::string, double>>;

TEST(RosterLoading, ReadsAsManyEntriesAsTheCountAllowsAndRanksThem) {
  const std::string three = "A,x,1\r\nB,x,2\r\nC,x,3\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    Entries entries;
  };
  const Case cases[] = {
      {"the empty roster this system writes", " 0 \r\n", {}},
      {"a count below 1 reads nothing", " .5 \r\n" + three, {}},
      {"a count of 2.5 reads two", " 2.5 \r\n" + three, {{"B", 2}, {"A", 1}}},
      {"one field per line", " 1 \r\nAnn\r\nx\r\n 40 \r\n", {{"Ann", 40}}},
      {"fields on one line", " 1 \r\nAnn,x,40\r\n", {{"Ann", 40}}},
      {"the note is read past, whatever it holds",
       " 2 \r\nAnn,\"a, b\",-12.5\r\nBo,,7\r\n",
       {{"Bo", 7}, {"Ann", -12.5}}},
  };
  for (const Case& c : cases) {
    for (const Loaded& loaded : {load_single(c.bytes), load_double(c.bytes)}) {
      EXPECT_EQ(loaded.error, ErrorNumber::kNone) << c.what;
      EXPECT_EQ(loaded.entries, c.entries) << c.what;
    }
  }
}

// Entries that cannot enter are passed over in runs, which end where the count does.
TEST(RosterLoading, StopsAtTheCountInTheMidstOfEntriesPassedOver) {
  std::string bytes = " 3 \r\nA\r\nx\r\n 5 \r\n";
  for (int i = 0; i < 3; ++i) bytes += "B\r\nx\r\n 1 \r\n";
  bytes += "C\r\nx\r\n 9 \r\n";
  EXPECT_EQ(load_double(bytes, Sizing::kUnbounded, 1).entries, (Entries{{"A", 5}}));
}

TEST(RosterLoading, KeepsTheCountAsRead) {
  EXPECT_EQ(load_single(" 2.5 \r\nA,x,1\r\nB,x,2\r\n").count, 2.5f);
}

TEST(RosterLoading, ReadsScoresInTheRostersPrecision) {
  const std::string bytes = " 1 \r\nAnn,x, 1.234567890123457D+15 \r\n";
  EXPECT_EQ(load_double(bytes).entries, (Entries{{"Ann", 1234567890123457.0}}));
  EXPECT_EQ(load_single(bytes).entries,
            (Entries{{"Ann", static_cast<double>(1234567890123457.0f)}}));
}

TEST(RosterLoading, ShortFilesEndWithInputPastEndOfFile) {
  const char* const cases[] = {
      "",                     // not even a count
      " 2 \r\nA,x,1\r\n",     // one entry of two
      " 1 \r\nAnn\nx\n40\n",  // LF alone is no line end: one field
      " 1 \r\nAnn,x\r\n",     // the score missing
  };
  for (const char* bytes : cases) {
    EXPECT_EQ(load_single(bytes).error, ErrorNumber::kInputPastEndOfFile) << bytes;
    EXPECT_EQ(load_double(bytes).error, ErrorNumber::kInputPastEndOfFile) << bytes;
  }
}

// The sizing rule runs before any entry is read: the file holds none, so a count that passes it
// ends with 62 instead.
TEST(RosterLoading, SizesTheBulletinRosterFromTheCount) {
  struct Case {
    const char* count;
    ErrorNumber sized;
  };
  const Case cases[] = {
      {"-1", ErrorNumber::kSubscriptOutOfRange},
      {"-.6", ErrorNumber::kSubscriptOutOfRange},
      {"-.5", ErrorNumber::kNone},                    // rounds to 0: sized, nothing to read
      {"16382.5", ErrorNumber::kInputPastEndOfFile},  // halves to even: 16382
      {"16383", ErrorNumber::kOutOfMemory},
      {"16382.6", ErrorNumber::kOutOfMemory},
      {"16383.5", ErrorNumber::kSubscriptOutOfRange},
      {"20000", ErrorNumber::kSubscriptOutOfRange},
      {"32767.4", ErrorNumber::kSubscriptOutOfRange},
      {"32767.5", ErrorNumber::kOverflow},
      {"-32768.5", ErrorNumber::kSubscriptOutOfRange},  // halves to even: -32768
      {"-32769", ErrorNumber::kOverflow},
      {"40000", ErrorNumber::kOverflow},
      {"1E38", ErrorNumber::kOverflow},
  };
  for (const Case& c : cases) {
    const std::string bytes = std::string(c.count) + "\r\n";
    EXPECT_EQ(load_single(bytes).error, c.sized) << c.count;
    const ErrorNumber unsized =
        std::string(c.count)[0] == '-' ? ErrorNumber::kNone : ErrorNumber::kInputPastEndOfFile;
    EXPECT_EQ(load_single(bytes, Sizing::kUnbounded).error, unsized) << c.count;
    EXPECT_EQ(load_double(bytes).error, unsized) << c.count;
  }
}

// Random rosters, read front to back, against the whole roster parsed by hand and ranked by a
// plain stable sort: the same kept entries in the same order, or the same failure.
TEST(RosterLoading, KeepsWhatAStableSortOfTheWholeRosterPutsFirst) {
  // Few distinct scores so that ties are frequent; -0 and +0 (an underflow keeps its sign),
  // and values that a single cannot tell apart but a double can.
  const char* const scores[] = {" 3 ", "3", " -2 ", "2.5", " 2.50 ", "-0", " 0 ", "+0", "-1E-60",
                                "1E-60", "-1E-400", " 7 ", "-7.25", "1.00000001", " 1 ",
                                // Close to the others, so that many fall just short of the
                                // kept ones or just pass them; some with too many digits for
                                // a reading that the text alone decides.
                                "2.9999999", " 3.0000001 ", "+3", "3.", "-1.9", " 6.99999999 ",
                                "0.9999999999", "1234567891", "-2.0000000001", "7.5E0"};
  // Counts relative to the entries on file: whole, fractional, rounding either way, below 1,
  // and more than the file holds.
  struct CountRule {
    double times_entries;
    double plus;
  };
  const CountRule counts[] = {{1, 0}, {1, 0.5}, {1, 0.25}, {1, -0.5}, {1, 1},  {1, 3},
                              {0, 0}, {0, 0.5}, {0, -0.4}, {0, -2},   {0.5, 0}};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    // Up to several 512-byte blocks, so that entries straddle the channel's refills.
    const int on_file = std::uniform_int_distribution<int>(0, 120)(random);
    const CountRule rule =
        counts[std::uniform_int_distribution<std::size_t>(0, std::size(counts) - 1)(random)];
    const double count = std::floor(rule.times_entries * on_file) + rule.plus;
    char count_text[32];
    std::snprintf(count_text, sizeof count_text, " %g \r\n", count);

    std::string bytes = count_text;
    Entries singles;
    Entries doubles;
    for (int i = 1; i <= on_file; ++i) {
      const char* score =
          scores[std::uniform_int_distribution<std::size_t>(0, std::size(scores) - 1)(random)];
      const std::string name =
          "n" + std::to_string(i) +
          std::string(std::uniform_int_distribution<std::size_t>(0, 30)(random), 'a');
      // The game's own form, one field a line, and two others.
      const char* const forms[] = {"\r\nlvl 2\r\n", ",x,", "\r\n\r\n"};
      bytes += name + forms[random() % 3] + score + "\r\n";
      singles.emplace_back(name, numeric::parse_single_text(score).value);
      doubles.emplace_back(name, numeric::parse_double_text(score).value);
    }

    const auto read = static_cast<std::size_t>(count >= 1 ? std::floor(count) : 0);
    ErrorNumber expected = read > static_cast<std::size_t>(on_file)
                               ? ErrorNumber::kInputPastEndOfFile
                               : ErrorNumber::kNone;
    const auto ranked = [&](Entries entries, std::size_t kept) {
      entries.resize(std::min(entries.size(), read));
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      entries.resize(std::min(entries.size(), kept));
      return entries;
    };
    const std::string shown = "seed " + std::to_string(seed) + ":\n" + bytes;

    const Loaded bulletin = load_single(bytes, Sizing::kFromCount, 10);
    const bool sized = std::nearbyint(count) >= 0;
    EXPECT_EQ(bulletin.error, sized ? expected : ErrorNumber::kSubscriptOutOfRange) << shown;
    if (bulletin.error == ErrorNumber::kNone) {
      ASSERT_EQ(bulletin.entries, ranked(singles, 10)) << shown;
      for (std::size_t i = 0; i < bulletin.entries.size(); ++i) {
        ASSERT_EQ(std::signbit(bulletin.entries[i].second),
                  std::signbit(ranked(singles, 10)[i].second))
            << shown;
      }
    }

    const Loaded leader = load_double(bytes, Sizing::kUnbounded, 1);
    EXPECT_EQ(leader.error, expected) << shown;
    if (leader.error == ErrorNumber::kNone) {
      ASSERT_EQ(leader.entries, ranked(doubles, 1)) << shown;
    }
  }
}

}  // namespace
}  // namespace scores
