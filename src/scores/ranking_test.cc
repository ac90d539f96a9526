/*
 * Checks which entries BestEntries keeps and in what order, first on fixed cases and then against
 * a slow reference sort. Scores become entries named p1, p2, ... by file position, so the names
 * alone show how ties fell.
 */
#include "scores/ranking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace scores {
namespace {

// The ranking rule as exchange passes over the whole roster, the order the selection must
// reproduce.
template <typename Score>
void rank_by_exchange_passes(std::vector<Entry<Score>>& entries) {
  // As a double, an empty roster gives -1 and neither loop runs; an unsigned subtraction would
  // wrap to a huge bound.
  const double last = static_cast<double>(entries.size()) - 1;
  // Each pass carries the lowest score still out of place to the end, so size - 1 passes are
  // enough.
  for (double pass = 1; pass <= last; ++pass) {
    for (double j = 1; j <= last; ++j) {
      auto& here = entries[static_cast<std::size_t>(j) - 1];
      auto& next = entries[static_cast<std::size_t>(j)];
      // Strictly less, so equal scores never swap and stay in file order.
      if (here.score < next.score) std::swap(here, next);
    }
  }
}

template <typename Score>
std::vector<Entry<Score>> entries_of(const std::vector<Score>& scores) {
  std::vector<Entry<Score>> entries;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    entries.push_back({"p" + std::to_string(i + 1), scores[i]});
  }
  return entries;
}

template <typename Score>
std::vector<std::string> best_names(const std::vector<Score>& scores, std::size_t kept) {
  BestEntries<Score> best(kept);
  // Offered front to back, since BestEntries takes the order of the offers as file order.
  for (const Entry<Score>& entry : entries_of(scores)) best.offer(entry.name, entry.score);
  std::vector<std::string> names;
  for (const auto& entry : best.take()) names.push_back(entry.name);
  return names;
}

TEST(BestEntries, DescendingWithEqualScoresInFileOrder) {
  struct Case {
    const char* what;
    std::vector<double> scores;
    std::size_t kept;
    std::vector<std::string> order;
  };
  // With {4, 2, 3} and two kept, the bar is 2 once p2 is in; 3 passes it, takes the last slot and
  // p2 is dropped.
  const Case cases[] = {
      {"empty roster", {}, 10, {}},
      {"one entry", {3}, 10, {"p1"}},
      {"a tie keeps file order", {5, 9, 5}, 10, {"p2", "p1", "p3"}},
      {"negative and fractional", {-3, 0.5, -12.5, 0}, 10, {"p2", "p4", "p1", "p3"}},
      {"zero and negative zero are equal", {-0.0, 0.0}, 10, {"p1", "p2"}},
      {"doubles apart by less than a single resolves", {1, 1 + 0x1p-40}, 10, {"p2", "p1"}},
      {"a later equal score does not displace the last kept", {4, 2, 2}, 2, {"p1", "p2"}},
      {"a higher score displaces the last kept", {4, 2, 3}, 2, {"p1", "p3"}},
      {"the leader of ties is the first on file", {1, 7, 7, 7}, 1, {"p2"}},
      {"nothing kept", {1, 2}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(best_names(c.scores, c.kept), c.order) << c.what;
}

TEST(BestEntries, SinglesCompareAsSingles) {
  EXPECT_EQ(best_names<float>({5, 9, 5, 9.5f}, 10),
            (std::vector<std::string>{"p4", "p2", "p1", "p3"}));
}

TEST(BestEntries, NanCannotBreakTheOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaNs share the greatest key, so p1, p3 and p6 follow even -1, in file order; a plain < would
  // find them neither above nor below any number.
  EXPECT_EQ(best_names<float>({nan, 2, nan, 7, -1, nan, 2}, 10),
            (std::vector<std::string>{"p4", "p2", "p7", "p5", "p1", "p3", "p6"}));
}

// Few distinct scores, so that ties are frequent, and rosters both shorter and longer than the
// kept part.
TEST(BestEntries, AgreesWithExchangePassesOnRandomRosters) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 60)(random);
    const std::size_t kept = std::uniform_int_distribution<std::size_t>(0, 12)(random);
    std::uniform_int_distribution<int> score(-5, 5);
    std::vector<float> scores;
    // Eleven possible scores, -2.5 to 2.5 in halves, each exact in a float.
    for (std::size_t i = 0; i < size; ++i) scores.push_back(static_cast<float>(score(random)) / 2);
    std::vector<Entry<float>> expected = entries_of(scores);
    rank_by_exchange_passes(expected);
    std::vector<std::string> expected_names;
    // The reference ranks the whole roster, so only its first min(size, kept) names are compared.
    for (std::size_t i = 0; i < size && i < kept; ++i) expected_names.push_back(expected[i].name);
    ASSERT_EQ(best_names(scores, kept), expected_names) << "seed " << seed;
  }
}

}  // namespace
}  // namespace scores
