#include "scores/ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace scores {
namespace {

// The ranking rule as exchange passes over the count, the order the ranking must reproduce.
template <typename Score>
void rank_by_exchange_passes(Roster<Score>& roster) {
  const float last = roster.count - 1;
  for (double pass = 1; pass <= last; ++pass) {
    for (double j = 1; j <= last; ++j) {
      auto& here = roster.entries[static_cast<std::size_t>(j) - 1];
      auto& next = roster.entries[static_cast<std::size_t>(j)];
      if (here.score < next.score) std::swap(here, next);
    }
  }
}

template <typename Score>
Roster<Score> roster_of(const std::vector<Score>& scores) {
  Roster<Score> roster;
  roster.count = static_cast<float>(scores.size());
  for (std::size_t i = 0; i < scores.size(); ++i) {
    roster.entries.push_back({"p" + std::to_string(i + 1), scores[i]});
  }
  return roster;
}

template <typename Score>
std::vector<std::string> names(const Roster<Score>& roster) {
  std::vector<std::string> result;
  for (const auto& entry : roster.entries) result.push_back(entry.name);
  return result;
}

TEST(Ranking, DescendingWithEqualScoresInFileOrder) {
  struct Case {
    const char* what;
    std::vector<double> scores;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"empty roster", {}, {}},
      {"one entry", {3}, {"p1"}},
      {"a tie keeps file order", {5, 9, 5}, {"p2", "p1", "p3"}},
      {"negative and fractional", {-3, 0.5, -12.5, 0}, {"p2", "p4", "p1", "p3"}},
      {"zero and negative zero are equal", {-0.0, 0.0}, {"p1", "p2"}},
      {"doubles apart by less than a single resolves", {1, 1 + 0x1p-40}, {"p2", "p1"}},
  };
  for (const Case& c : cases) {
    Roster<double> roster = roster_of(c.scores);
    rank(roster);
    EXPECT_EQ(names(roster), c.order) << c.what;
  }
}

TEST(Ranking, SinglesCompareAsSingles) {
  Roster<float> roster = roster_of<float>({5, 9, 5, 9.5f});
  rank(roster);
  EXPECT_EQ(names(roster), (std::vector<std::string>{"p4", "p2", "p1", "p3"}));
}

// Few distinct scores, so that ties are frequent.
TEST(Ranking, AgreesWithExchangePassesOnRandomRosters) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 60)(random);
    std::uniform_int_distribution<int> score(-5, 5);
    std::vector<float> scores;
    for (std::size_t i = 0; i < size; ++i) scores.push_back(static_cast<float>(score(random)) / 2);
    Roster<float> ranked = roster_of(scores);
    Roster<float> expected = ranked;
    rank(ranked);
    rank_by_exchange_passes(expected);
    ASSERT_EQ(names(ranked), names(expected)) << "seed " << seed;
  }
}

TEST(Ranking, NanCannotBreakTheOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Roster<float> roster = roster_of<float>({nan, 2, nan, 7, -1, nan, 2});
  rank(roster);
  EXPECT_EQ(names(roster), (std::vector<std::string>{"p4", "p2", "p7", "p5", "p1", "p3", "p6"}));
}

TEST(Ranking, FirstEntryOfAnEmptyRosterIsBlank) {
  const Entry<double> none = first_entry(Roster<double>{});
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.score, 0.0);
  Roster<double> roster = roster_of<double>({1, 4});
  rank(roster);
  EXPECT_EQ(first_entry(roster).name, "p2");
  EXPECT_EQ(first_entry(roster).score, 4.0);
}

}  // namespace
}  // namespace scores
