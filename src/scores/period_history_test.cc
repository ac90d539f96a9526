/*
 * Checks read_period_history end to end against files in a fake program. A run puts the bytes of
 * history.csv into the fake's file system, reads them on channel 2 and collects the error number,
 * the text on standard error and the history. Tables of cases cover the forms that are accepted
 * and the lines that end the run; the other tests pin field values, the choice of periods in a
 * long file, and failures of the open and the read. A fresh FakeProgram serves each read, so no
 * case depends on another.
 */
#include "scores/period_history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_program.h"

namespace scores {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

constexpr std::size_t kKept = 10;

struct Read {
  ErrorNumber error = ErrorNumber::kNone;
  std::string line;  // on standard error
  PeriodHistory history;
};

// The history is assigned only when the reader returns, so after a fatal error it stays empty, and
// error and line tell what happened.
Read read_history(const std::string& bytes, std::size_t kept = kKept) {
  FakeProgram program;
  program.seam->add_file("/game/history.csv", bytes);
  Read read;
  read.error = program.run(
      [&] { read.history = read_period_history(program.channels, "history.csv", 2, kept); });
  read.line = program.seam->standard_error();
  return read;
}

// The leaders of `latest`, newest first, and the best's, as "ada bob | ada".
std::string leaders(const PeriodHistory& history) {
  // A blank follows every leader, so an empty name still shows: one period without a leader gives
  // " | ", no period "| ".
  std::string text;
  for (const ClosedPeriod& period : history.latest) text += period.leader + " ";
  text += "| ";
  if (history.best) text += history.best->leader;
  return text;
}

const std::string kHeader = "closed,leader,score,players\r\n";

TEST(PeriodHistory, ReadsWhatMaintWritesAndWhatASpreadsheetSavesAgain) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* leaders;
  };
  // The lines that hold one blank or an empty pair of quotation marks have a single field, yet
  // pass, as blank lines are skipped before fields are counted. The byte-order mark must be a
  // literal of its own: the c of closed would otherwise be read as one more hex digit of the
  // escape. In the last case the scores are 0.5, -3, 1E+16, 2500 and 7, so c is best.
  const Case cases[] = {
      {"maint's own file",
       kHeader + "2026-01-05T04:00:00+01:00,ada,7735,12\r\n"
                 "2026-01-12T04:00:00+01:00,bob,900,3\r\n",
       "bob ada | ada"},
      {"no period yet", kHeader, "| "},
      {"an empty file", "", "| "},
      {"a byte-order mark and LF line ends",
       "\xEF\xBB\xBF"
       "closed,leader,score,players\n2026-01-05T04:00:00+01:00,ada,7735,12\n",
       "ada | ada"},
      {"a CR alone and no last line end",
       "closed,leader,score,players\r2026-01-05T04:00:00+01:00,ada,1,1\r"
       "2026-01-12T04:00:00+01:00,bob,2,2",
       "bob ada | bob"},
      {"every field quoted, the header's too",
       "\"closed\",\"leader\",\"score\",\"players\"\r\n"
       "\"2026-01-05T04:00:00+01:00\",\"ada\",\"7735\",\"12\"\r\n",
       "ada | ada"},
      {"a header in capitals", "Closed,LEADER,Score,Players\r\n2026-01-05T04:00:00+01:00,a,1,1\r\n",
       "a | a"},
      {"no header", "2026-01-05T04:00:00+01:00,ada,7735,12\r\n", "ada | ada"},
      {"doubled quotation marks, commas and a line end inside quotation marks",
       kHeader + "2026-01-05T04:00:00+01:00,\"Smith, \"\"J\"\"\r\nJr\",7,1\r\n",
       "Smith, \"J\"\r\nJr | Smith, \"J\"\r\nJr"},
      {"blank lines and lines of empty fields a spreadsheet adds",
       "\r\n" + kHeader + "\r\n2026-01-05T04:00:00+01:00,ada,7735,12\r\n,,,\r\n \r\n\"\"\r\n",
       "ada | ada"},
      {"columns past the fourth, quoted or not, and blanks around the numbers",
       "closed,leader,score,players,note\r\n"
       " 2026-01-05T04:00:00+01:00 , ada , 7735 ,12 ,\"a, b\",x\r\n",
       " ada  |  ada "},
      {"an empty leader, as maint records an empty roster",
       kHeader + "2026-01-05T04:00:00+01:00,,0,0\r\n", " | "},
      {"an equal score later is not the best",
       kHeader + "2026-01-05T04:00:00+01:00,ada,5,1\r\n"
                 "2026-01-12T04:00:00+01:00,bob,5,1\r\n"
                 "2026-01-19T04:00:00+01:00,cy,-1,1\r\n",
       "cy bob ada | ada"},
      {"scores in every form maint and spreadsheets write",
       kHeader + "2026-01-05T04:00:00+01:00,a,.5,1\r\n2026-01-06T04:00:00+01:00,b,-3,1\r\n"
                 "2026-01-07T04:00:00+01:00,c,1E+16,1\r\n2026-01-08T04:00:00+01:00,d,2.5d3,1\r\n"
                 "2026-01-09T04:00:00+01:00,e,+7.,1\r\n",
       "e d c b a | c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read read = read_history(c.bytes);
    // Stops the test at the first case that fails to read, and shows the line from standard error.
    ASSERT_EQ(read.error, ErrorNumber::kNone) << read.line;
    EXPECT_EQ(leaders(read.history), c.leaders);
  }
}

TEST(PeriodHistory, KeepsEachFieldOfAPeriodAsWritten) {
  // 29 February needs the leap years 2024 and 2028, second 60 is the highest accepted, and the
  // first count is the largest that 64 bits hold.
  const Read read =
      read_history(kHeader +
                   "2024-02-29T23:59:60-05:30,Lucía ╔═╗,2.5D3,18446744073709551615\r\n"
                   "2028-02-29T00:00:00+00:00,x,7735,0\r\n");
  ASSERT_EQ(read.error, ErrorNumber::kNone) << read.line;
  ASSERT_EQ(read.history.latest.size(), 2u);
  const ClosedPeriod& older = read.history.latest[1];
  EXPECT_EQ(older.line, 2u);
  // The offset -05:30 is -(5 * 60 + 30) minutes.
  EXPECT_EQ(older.closed, (host::LocalTime{2024, 2, 29, 23, 59, 60, -330}));
  EXPECT_EQ(older.leader, "Lucía ╔═╗");
  EXPECT_EQ(older.score_text, "2.5D3");
  EXPECT_EQ(older.score, 2500.0);
  EXPECT_EQ(older.players, UINT64_MAX);
  EXPECT_EQ(read.history.latest[0].line, 3u);
  EXPECT_TRUE(read.history.is_best(read.history.latest[0]));
  EXPECT_FALSE(read.history.best_is_older());
}

// Thousands of periods: only the last ten are kept, and the best wherever it stands.
TEST(PeriodHistory, KeepsTheLastPeriodsAndTheBestOfAStream) {
  std::string bytes = kHeader;
  for (int k = 1; k <= 5000; ++k) {
    // The other scores stay below 100, so period 1234 is the single highest, far outside the last
    // ten.
    const int score = k == 1234 ? 99999 : k % 100;
    bytes +=
        "2026-01-05T04:00:00+01:00,p" + std::to_string(k) + "," + std::to_string(score) + ",1\r\n";
  }
  const Read read = read_history(bytes);
  ASSERT_EQ(read.error, ErrorNumber::kNone) << read.line;
  EXPECT_EQ(leaders(read.history),
            "p5000 p4999 p4998 p4997 p4996 p4995 p4994 p4993 p4992 p4991 | p1234");
  EXPECT_EQ(read.history.best->line, 1235u);
  EXPECT_TRUE(read.history.best_is_older());
  // 5000 is a multiple of 10 but not of 3, so here the ring ends with its oldest entry at slot 2,
  // not 0, and the read-out has to wrap.
  EXPECT_EQ(leaders(read_history(bytes, 3).history), "p5000 p4999 p4998 | p1234");
  EXPECT_EQ(leaders(read_history(bytes, 0).history), "| p1234");
}

// A line that is not a history line ends the run with its status, and the line on standard
// error names the file, the line (where the line begins, line ends inside quotation marks
// counted) and what is wrong.
TEST(PeriodHistory, EndsTheRunAtALineThatIsNotAHistoryLine) {
  const std::string good = "2026-01-05T04:00:00+01:00,ada,7735,12\r\n";
  struct Case {
    std::string bytes;
    ErrorNumber error;
    const char* line;
  };
  const Case cases[] = {
      {kHeader + good + "2026-01-12T04:00:00+01:00,bob,900\r\n", ErrorNumber::kInputPastEndOfFile,
       "history.csv: line 3: 3 fields where a history line has 4\n"},
      {kHeader + "just a word\r\n", ErrorNumber::kInputPastEndOfFile,
       "history.csv: line 2: 1 field where a history line has 4\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,\"ada,7735,12\r\n", ErrorNumber::kInputPastEndOfFile,
       "history.csv: line 2: the file ends inside the quotation marks of field 2\n"},
      {kHeader + "2026-01-05 04:00:00,ada,7735,12\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 1, the time it closed, is not a time such as "
       "2026-01-05T04:00:00+01:00\n"},
      {kHeader + "2026-02-30T04:00:00+01:00,ada,7735,12\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 1, the time it closed, is not a time such as "
       "2026-01-05T04:00:00+01:00\n"},
      {kHeader + "2026-01-05T24:00:00+01:00,ada,7735,12\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 1, the time it closed, is not a time such as "
       "2026-01-05T04:00:00+01:00\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,Luc\xA1"
                 "a,7735,12\r\n",
       ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 2, the leader's name, is not UTF-8 text\n"},
      {kHeader + "\"2026-01-05T04:00:00+01:00\",\"a\r\nb\",x,12\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 3, the score, is not a number\n"},
      {kHeader + good + "\r\n2026-01-05T04:00:00+01:00,ada,1.5.2,12\r\n",
       ErrorNumber::kTypeMismatch, "history.csv: line 4: field 3, the score, is not a number\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,ada,1E+999,12\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 3, the score, is beyond the range of a number\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,ada,7735,-1\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 4, the count of players, is not a count\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,ada,7735,18446744073709551616\r\n",
       ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 4, the count of players, is not a count\n"},
      {kHeader + "2026-01-05T04:00:00+01:00,\"ada\"x,7735,12\r\n", ErrorNumber::kTypeMismatch,
       "history.csv: line 2: field 2 goes on after its closing quotation mark\n"},
      {kHeader + "2026-01-05T04:00:00+01:00," + std::string(32767, 'a') + ",1,1\r\n",
       ErrorNumber::kIllegalFunctionCall,
       "history.csv: line 2: field 2, the leader's name, is 32,767 bytes long or longer\n"},
      // LF line ends are the file's own: no word of them.
      {"closed,leader,score,players\n2026-01-05T04:00:00+01:00,ada,7735\n",
       ErrorNumber::kInputPastEndOfFile,
       "history.csv: line 2: 3 fields where a history line has 4\n"},
  };
  for (const Case& c : cases) {
    // The cases carry no name, so the expected message marks them in a failure.
    SCOPED_TRACE(c.line);
    const Read read = read_history(c.bytes);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.line, c.line);
  }
}

TEST(PeriodHistory, FailsAsTheOpenAndTheReadFail) {
  {
    // No file is added, so the open itself fails.
    FakeProgram program;
    EXPECT_EQ(program.run([&] { read_period_history(program.channels, "history.csv", 2, kKept); }),
              ErrorNumber::kFileNotFound);
  }
  FakeProgram program;
  program.seam->add_file("/game/history.csv", kHeader);
  // Only reads fail, with EIO; the 0 for other calls lets the open succeed, so the error comes
  // from the read.
  program.seam->add_failure_rule(
      [](const host::SeamRecord& call) { return call.call == host::SeamCall::kRead ? EIO : 0; });
  EXPECT_EQ(program.run([&] { read_period_history(program.channels, "history.csv", 2, kKept); }),
            ErrorNumber::kDeviceIoError);
}

}  // namespace
}  // namespace scores
