#include "scores/roster_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scores/string_space.h"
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

Loaded load_single(const std::string& bytes, Sizing sizing = Sizing::kFromCount) {
  return load(bytes, [&](textio::Channels& c) { return load_single_roster(c, kChannel, sizing); });
}

Loaded load_double(const std::string& bytes, Sizing sizing = Sizing::kUnbounded) {
  return load(bytes, [&](textio::Channels& c) { return load_double_roster(c, kChannel, sizing); });
}

using Entries = std::vector<std::pair<std::string, double>>;

TEST(RosterLoading, ReadsAsManyEntriesAsTheCountAllows) {
  const std::string three = "A,x,1\r\nB,x,2\r\nC,x,3\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    Entries entries;
  };
  const Case cases[] = {
      {"the empty roster this system writes", " 0 \r\n", {}},
      {"a count below 1 reads nothing", " .5 \r\n" + three, {}},
      {"a count of 2.5 reads two", " 2.5 \r\n" + three, {{"A", 1}, {"B", 2}}},
      {"one field per line", " 1 \r\nAnn\r\nx\r\n 40 \r\n", {{"Ann", 40}}},
      {"fields on one line", " 1 \r\nAnn,x,40\r\n", {{"Ann", 40}}},
      {"the note is read past, whatever it holds",
       " 2 \r\nAnn,\"a, b\",-12.5\r\nBo,,7\r\n",
       {{"Ann", -12.5}, {"Bo", 7}}},
  };
  for (const Case& c : cases) {
    for (const Loaded& loaded : {load_single(c.bytes), load_double(c.bytes)}) {
      EXPECT_EQ(loaded.error, ErrorNumber::kNone) << c.what;
      EXPECT_EQ(loaded.entries, c.entries) << c.what;
    }
  }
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

TEST(StringSpace, EndsTheRunWhenTheNextStringDoesNotFit) {
  FakeProgram program;
  int held = 0;
  EXPECT_EQ(program.run([&] {
    StringSpace space(program.frame, 3 * kHeldStringCost + 10);
    space.hold(10);
    ++held;
    space.hold(0);
    ++held;
    space.hold(0);
    ++held;
    space.hold(0);
    ++held;
  }),
            ErrorNumber::kOutOfStringSpace);
  EXPECT_EQ(held, 3);
}

}  // namespace
}  // namespace scores
