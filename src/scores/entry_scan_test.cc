#include "scores/entry_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/entry_reads.h"
#include "support/fake_program.h"
#include "textio/field_reader.h"
#include "textio/plain_field_reader.h"

namespace scores {
namespace {

using frame::ErrorNumber;
using testing_support::EntryReads;
using testing_support::FakeProgram;
using testing_support::read_entries;

// An entry's group of reads (two strings, then a number passed over when its text shows it at
// most a bound) and the runs of entries read what the plain reader reads one field after the
// other, wherever the bytes stand against the blocks, and the first string stays held while the
// reads go on.
TEST(EntryScan, ReadsAnEntryAsThePlainReaderReadsIt) {
  const std::string lines[] = {
      "Ann\r\nlvl 2\r\n 40 \r\n",
      "Ann  \r\nx\r\n-7.5\r\n",
      "Ann\r\nx\r\n 41   \r\n",
      "Ann\r\nx\r\n 4 1 \r\n",
      "Ann\r\nx\r\n 40x \r\n",
      "Ann\r\nx\r\n1E3\r\n",
      "Ann\r\nx\r\n 40,7\r\n",
      "Ann\r\nx\r\n\r\n",
      "\r\nx\r\n 40 \r\n",
      "Ann\r\n\r\n 40 \r\n",
      " Ann\r\n\tx\r\n 40\r\n",
      "\"A, B\"\r\nx\r\n 40\r\n",
      // Quoted fields that hold a line end, and a number line in them.
      "\"A\r\nB\"\r\n 7 \r\n 50 \r\n",
      "Ann\r\n\"x\r\n 7 \r\ny\"\r\n 50 \r\n",
      "A,B\r\nx\r\n 40\r\n",
      "Ann\rBob\r\n 40\r\n",
      "Ann\nBob\r\nx\r\n 40\r\n",
      "A\x01n\r\nx\x1A\r\n 40\r\n",
      std::string(55, 'a') + "\r\nx\r\n 40\r\n",
      // Line ends about the 64th byte of the entry.
      std::string(61, 'a') + "\r\nx\r\n 40\r\n",
      std::string(62, 'a') + "\r\nx\r\n 40\r\n",
      std::string(63, 'a') + "\r\nx\r\n 40\r\n",
      std::string(64, 'a') + "\r\nx\r\n 40\r\n",
      std::string(30, 'a') + "\r\n" + std::string(31, 'b') + "\r\n 40\r\n",
      std::string(30, 'a') + "\r\n" + std::string(32, 'b') + "\r\n 40\r\n",
      std::string(30, 'a') + "\r\n" + std::string(20, 'b') + "\r\n" + std::string(9, ' ') +
          "40\r\n",
      std::string(30, 'a') + "\r\n" + std::string(40, 'b') + "\r\n 40\r\n",
      "Ann\r\nx\r\n 40",
  };
  // The host reads ahead far more than a block: two long fields bring the entries to where it
  // is asked again.
  const std::string far_lead = std::string(32000, 'x') + "," + std::string(32000, 'y') + ",";
  for (const std::string& line : lines) {
    const std::string bytes = line + line + line;
    for (const double bound : {-100.0, 40.0, 1e9}) {
      for (std::size_t lead = 0; lead <= 1100;
           lead += lead < 64 || (lead > 440 && lead < 1040) ? 1 : 37) {
        const std::string file = std::string(lead, ',') + bytes;
        EXPECT_EQ(read_entries(file, bound, EntryReads::kScanned, lead),
                  read_entries(file, bound, EntryReads::kPlain, lead))
            << line << ", " << lead << " commas before, at most " << bound;
      }
      for (std::size_t lead = 1450; bound == 40.0 && lead <= 1536; ++lead) {
        const std::string file = far_lead + std::string(lead - 1, 'z') + "," + bytes;
        EXPECT_EQ(read_entries(file, bound, EntryReads::kScanned, 3),
                  read_entries(file, bound, EntryReads::kPlain, 3))
            << line << ", " << lead << " bytes after the long fields, at most " << bound;
      }
    }
  }
}

// Runs of entries decide from the digits of a number what the group read decides from its value,
// and neither passes over a number that the plain reader reads above the bound: entries of 64
// bytes each, so that every one lies whole among the bytes at hand, read all three ways against
// bounds at and about the numbers' values.
TEST(EntryScan, RunsPassTheNumbersThatTheGroupReadPasses) {
  std::mt19937 random(7);
  const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
  std::string bytes;
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    std::string text(static_cast<std::size_t>(pick(2)), ' ');
    text += std::string(pick(2) == 0 ? "-" : pick(3) == 0 ? "+" : "");
    if (pick(3) == 0) text += std::string(static_cast<std::size_t>(pick(2)), '0');
    const int digits = 1 + pick(pick(1) == 0 ? 1 : 7);
    for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + pick(9));
    if (pick(2) == 0) {
      text += '.';
      for (int d = pick(10); d > 0; --d) text += static_cast<char>('0' + pick(9));
    }
    text += std::string(static_cast<std::size_t>(pick(2)), ' ');
    texts.push_back(text);
    bytes += std::string(64 - 2 - 3 - 2 - text.size(), 'n') + "\r\nx\r\n" + text + "\r\n";
  }
  ASSERT_EQ(bytes.size(), 64 * texts.size());
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<double> bounds = {0.0,  -0.0,  0.5,    -0.5,    1,         -1,        2,
                                -2,   2.5,   -2.5,   9999999, 9999998.5, 1e7,       -9999999,
                                -1e7, 1e300, -1e300, 5e-324,  -5e-324,   kInfinity, -kInfinity};
  for (int i = 0; i < 40; ++i) bounds.push_back(pick(120) - 60 + pick(3) * 0.25);
  std::vector<double> values;
  FakeProgram plain_program;
  plain_program.seam->add_file("/game/data.txt", bytes);
  ASSERT_EQ(plain_program.run([&] {
    plain_program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
    textio::PlainFieldReader plain(plain_program.channels, 2);
    for (std::size_t k = 0; k < texts.size(); ++k) {
      plain.read_string();
      plain.read_string();
      values.push_back(plain.read_double());
    }
  }),
            ErrorNumber::kNone);
  for (const double bound : bounds) {
    std::vector<bool> grouped;
    std::vector<bool> in_runs;
    for (const bool runs : {false, true}) {
      FakeProgram program;
      program.seam->add_file("/game/data.txt", bytes);
      const ErrorNumber error = program.run([&] {
        program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
        textio::FieldReader fields(program.channels, 2);
        EntryScan scan(fields);
        for (std::size_t k = 0; k < texts.size(); ++k) {
          if (runs) {
            const bool passed = scan.pass_entries_at_most(bound, 1) == 1;
            in_runs.push_back(passed);
            if (passed) continue;
          }
          const bool passed = scan.read_entry_passing_score_at_most(bound);
          if (!runs) grouped.push_back(passed);
          if (!passed) fields.read_double();
        }
      });
      ASSERT_EQ(error, ErrorNumber::kNone);
    }
    for (std::size_t k = 0; k < texts.size(); ++k) {
      ASSERT_EQ(in_runs[k], grouped[k]) << "'" << texts[k] << "' against " << bound;
      ASSERT_TRUE(!grouped[k] || values[k] <= bound) << "'" << texts[k] << "' against " << bound;
    }
  }
}

// Random rosters, mostly in the game's form with names and notes of any length and scores of
// every shape, some entries in other forms: read by the scan and by the plain reader against
// random bounds, the same entries pass, the same numbers and names are read, and the host is
// asked for more bytes at the same entries.
TEST(EntryScan, ReadsRandomRostersAsThePlainReaderReadsThem) {
  const char* const scores[] = {" 40 ",   "-7",         " 12.5 ",       "9999999",    "10000000",
                                " 0 ",    "-0.5",       "+3",           "1E3",        " 4 1 ",
                                "-12345", " 99.999 ",   "7.1234567891", "&H10",       "3%",
                                "",       "  1234567 ", "-9999999.5",   "0.000000001"};
  const char* const forms[] = {"\r\n", "\r\n", "\r\n", "\r\n", ",", "\r"};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t most) {
      return std::uniform_int_distribution<std::size_t>(0, most)(random);
    };
    std::string bytes;
    const std::size_t entries = pick(60);
    for (std::size_t k = 0; k < entries; ++k) {
      std::string name = "n" + std::to_string(k) + std::string(pick(pick(3) == 0 ? 70 : 20), 'a');
      if (pick(20) == 0) name = "\"" + name + ", q\"";
      if (pick(20) == 0) name += std::string(pick(3), ' ');
      const std::string note = pick(10) == 0 ? "" : "lvl " + std::to_string(pick(9));
      const char* const form = pick(8) == 0 ? forms[pick(5)] : "\r\n";
      bytes += name + form + note + form + scores[pick(std::size(scores) - 1)] + "\r\n";
    }
    if (pick(4) == 0) bytes.resize(pick(bytes.size()));  // cut anywhere
    const double bound = static_cast<double>(pick(200)) - 100 + static_cast<double>(pick(3)) * 0.25;
    const std::size_t lead = pick(600);
    const std::string file = std::string(lead, ',') + bytes;
    ASSERT_EQ(read_entries(file, bound, EntryReads::kScanned, lead),
              read_entries(file, bound, EntryReads::kPlain, lead))
        << "seed " << seed << ", at most " << bound << ":\n"
        << bytes;
  }
}

}  // namespace
}  // namespace scores
