#include "textio/field_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/fake_program.h"
#include "textio/plain_field_reader.h"

namespace textio {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

// One read of a case: 'S' a string, 'N' a single, 'D' a double, and the value it must deliver.
struct Read {
  char kind;
  std::string text;
  double number = 0;
};

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<Read> reads;
  ErrorNumber then;  // what one more read (of the kind of the last) gives; kNone: not tried
};

enum class Reader { kFast, kPlain };

// Reads one field of `kind` with a new reader of the kind given on channel 2.
template <typename Read>
auto read_field(Channels& channels, Reader reader, Read read) {
  if (reader == Reader::kFast) {
    FieldReader fields(channels, 2);
    return read(fields);
  }
  PlainFieldReader plain(channels, 2);
  return read(plain);
}

// Runs the reads on a file holding `bytes`; returns the error that ended the run, and in `calls`
// how many calls the host had after each read. A `lead` of bytes before them (one string field)
// moves them against the channel's 512-byte blocks.
ErrorNumber run_reads(const ReadCase& c, Reader reader, std::vector<std::size_t>& calls,
                      std::size_t lead = 0) {
  FakeProgram program;
  const std::string lead_field = lead >= 2 ? std::string(lead - 2, 'p') : "";
  program.seam->add_file("/game/data.txt", lead >= 2 ? lead_field + "\r\n" + c.bytes : c.bytes);
  const auto string = [&] {
    return std::string(read_field(program.channels, reader,
                                  [](auto& fields) { return std::string(fields.read_string()); }));
  };
  const auto single = [&] {
    return read_field(program.channels, reader, [](auto& fields) { return fields.read_single(); });
  };
  const auto double_ = [&] {
    return read_field(program.channels, reader, [](auto& fields) { return fields.read_double(); });
  };
  return program.run([&] {
    program.channels.open_channel("data.txt", 2, Mode::kInput);
    if (lead >= 2) {
      EXPECT_EQ(string(), lead_field);
    }
    for (const Read& read : c.reads) {
      switch (read.kind) {
        case 'S':
          EXPECT_EQ(string(), read.text) << c.what;
          break;
        case 'N':
          EXPECT_EQ(single(), static_cast<float>(read.number)) << c.what;
          break;
        default:
          EXPECT_EQ(double_(), read.number) << c.what;
      }
      calls.push_back(program.seam->records().size());
    }
    if (c.then != ErrorNumber::kNone) {
      switch (c.reads.empty() ? 'S' : c.reads.back().kind) {
        case 'S':
          string();
          break;
        case 'N':
          single();
          break;
        default:
          double_();
      }
      ADD_FAILURE() << c.what << ": the extra read succeeded";
    }
  });
}

TEST(FieldReader, ReadsFieldsAsTheConventionSays) {
  const ErrorNumber kEnd = ErrorNumber::kInputPastEndOfFile;
  const ErrorNumber kNone = ErrorNumber::kNone;
  const std::vector<ReadCase> cases = {
      {"one line", "Ann,x,40\r\n", {{'S', "Ann"}, {'S', "x"}, {'N', "", 40}}, kEnd},
      {"one field a line, blanks around",
       "  Ann  \r\nx\r\n 40 \r\n",
       {{'S', "Ann"}, {'S', "x"}, {'N', "", 40}},
       kEnd},
      {"quoted comma", "\"Smith, J\" ,x\r\n", {{'S', "Smith, J"}, {'S', "x"}}, kEnd},
      {"bytes after the closing quote",
       "\"ab\"cd,ef\r\n",
       {{'S', "ab"}, {'S', "cd"}, {'S', "ef"}},
       kEnd},
      {"quoted blanks kept", "\"  Ann  \"\r\n", {{'S', "  Ann  "}}, kEnd},
      {"leading tabs dropped", " \t\tAnn  \r\n", {{'S', "Ann"}}, kEnd},
      {"quoted line end", "\"abc\r\ndef\"\r\n", {{'S', "abc\r\ndef"}}, kEnd},
      {"quote never closed", "\"ab\r\n", {{'S', "ab\r\n"}}, kEnd},
      {"quote not first", "\t\"Ann\"x\r\n", {{'S', "Ann"}}, kEnd},
      {"one blank reads empty", " \r\n", {{'S', ""}}, kEnd},
      {"lone line feeds are no line end", "Ann\nx\n40\n", {{'S', "Annx40"}}, kEnd},
      {"CR after line feeds dropped", "ab\n\rcd\r\n", {{'S', "abcd"}}, kEnd},
      {"lone CR ends a line", "a\rb\r\n", {{'S', "a"}, {'S', "b"}}, kEnd},
      {"empty line", "abc\r\n\r\n", {{'S', "abc"}, {'S', ""}}, kEnd},
      {"1Ah ends the data",
       "abc\x1A"
       "def\r\n",
       {{'S', "abc"}},
       kEnd},
      {"1Ah inside quotes",
       "\"ab\x1A"
       "cd\"\r\n",
       {{'S', "ab"}},
       kEnd},
      {"NUL dropped", std::string("a\0b\r\n", 5), {{'S', "ab"}}, kEnd},
      {"control and high bytes are ordinary",
       "ab\x01\x0B\x0C\x0E\x1F\x7F\x80\xC9\xFF cd\tef gh,\xAD\x8D\xAC\x8C\x0D\n",
       {{'S', "ab\x01\x0B\x0C\x0E\x1F\x7F\x80\xC9\xFF cd\tef gh"}, {'S', "\xAD\x8D\xAC\x8C"}},
       kEnd},
      {"only blanks", "     ", {}, kEnd},
      {"empty file", "", {}, kEnd},
      {"empty fields", ",,\r\n", {{'N', "", 0}, {'S', ""}, {'S', ""}}, kEnd},
      {"blank ends a number", "12 34\r\n", {{'N', "", 12}, {'N', "", 34}}, kEnd},
      {"comma ends a number", "1,000\r\n", {{'N', "", 1}, {'N', "", 0}}, kEnd},
      {"line feed inside a number", "40\n50\r\n", {{'N', "", 4050}}, kEnd},
      {"word after a number", " 40 points\r\n", {{'N', "", 40}, {'S', "points"}}, kEnd},
      {"tab does not end a number", "40\tpoints\r\nnext\r\n", {{'N', "", 40}, {'S', "next"}}, kEnd},
      {"quoted number reads 0", "\"12\"\r\n", {{'N', "", 0}}, kNone},
      {"exponent form", " 1.5E+07 \r\n", {{'N', "", 15000000}}, kEnd},
      {"double exponent", " 1.234567890123457D+15 \r\n", {{'D', "", 1234567890123457.0}}, kEnd},
      {"double beyond single range", "1E39\r\n", {{'D', "", 1e39}}, kNone},
      {"mixed kinds on one channel",
       "7,Bob,2.5\r\n",
       {{'D', "", 7}, {'S', "Bob"}, {'N', "", 2.5}},
       kEnd},
      // Fields that run on past one block, and past the next one too.
      {"long fields",
       std::string(300, 'a') + "\r\n" + std::string(700, 'b') + ", 123456 \r\n" +
           std::string(450, ' ') + "-1.25,x\r\n",
       {{'S', std::string(300, 'a')},
        {'S', std::string(700, 'b')},
        {'N', "", 123456},
        {'D', "", -1.25},
        {'S', "x"}},
       kEnd},
  };
  // Fields taken whole from the buffer and fields collected across a refill read the same, by the
  // field reader and by the plain reader, and the host is asked for more bytes after the same
  // reads.
  for (const ReadCase& c : cases) {
    for (std::size_t lead = 0; lead <= 513; lead = lead == 0 ? 480 : lead + 1) {
      std::vector<std::size_t> fast_calls;
      std::vector<std::size_t> plain_calls;
      EXPECT_EQ(run_reads(c, Reader::kFast, fast_calls, lead), c.then)
          << c.what << ", " << lead << " bytes before";
      EXPECT_EQ(run_reads(c, Reader::kPlain, plain_calls, lead), c.then)
          << c.what << ", " << lead << " bytes before";
      EXPECT_EQ(fast_calls, plain_calls) << c.what << ", " << lead << " bytes before";
    }
  }
}

TEST(FieldReader, NumberFaultsAreFatal) {
  struct Fault {
    const char* bytes;
    char kind;
    ErrorNumber error;
  };
  const Fault faults[] = {
      {"3.4028236E38\r\n", 'N', ErrorNumber::kOverflow},
      {"1E309\r\n", 'D', ErrorNumber::kOverflow},
      {"1.5%\r\n", 'N', ErrorNumber::kTypeMismatch},
      {"40000%\r\n", 'D', ErrorNumber::kTypeMismatch},
  };
  for (const Fault& f : faults) {
    FakeProgram program;
    program.seam->add_file("/game/data.txt", f.bytes);
    const ErrorNumber error = program.run([&] {
      program.channels.open_channel("data.txt", 2, Mode::kInput);
      if (f.kind == 'N') {
        read_single_field(program.channels, 2);
      } else {
        read_double_field(program.channels, 2);
      }
    });
    EXPECT_EQ(error, f.error) << f.bytes;
  }
}

// A number field passed over unparsed only when its plain text shows it at most the bound; any
// other text, one that could fail the read among them, is left whole for the read.
TEST(FieldReader, SkipsOnlyNumbersThatTheirTextShowsAtMostTheBound) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Skip {
    const char* bytes;
    double bound;
    const char* left;  // the field text a string read finds after the call
  };
  const Skip skips[] = {
      {" 12 \r\nnext\r\n", 12, "next"},  // equal to the bound
      {" 12 \r\nnext\r\n", 11.5, "12"},
      {"+12,next", 12, "next"},
      {"-3,next", -3, "next"},
      {"-0,next", 0, "next"},
      {"7.25\rnext", 9, "next"},
      {"7.25\rnext", 8.5, "7.25"},  // decimals keep a margin
      {"-7.25 ,next", -6, "next"},
      {"-7.25,next", -6.5, "-7.25"},
      {"9999999,next", 1e7, "next"},
      {"12345678,next", 1e12, "12345678"},
      {"12,x", 12, "x"},  // too few bytes left for a word at a time
      {"-3,x", -2, "x"},
      {"3,x", 2, "3"},
      {"1234567890,next", 1e12, "1234567890"},  // more digits than the plain text takes
      {"1.123456789,next", 9, "next"},
      {"1.1234567891,next", 9, "1.1234567891"},
      {"1.5E3,next", 1e9, "1.5E3"},
      {"5%,next", 1e9, "5%"},
      {"5&,next", 1e9, "5&"},
      {"5#,next", 1e9, "5#"},
      {"&H10,next", 1e9, "&H10"},
      {".5,next", 1e9, ".5"},
      {"1-2,next", 1e9, "1-2"},
      {"5\nnext", 1e9, "5next"},  // a lone LF joins the next line to the field
      {"12", 1e9, "12"},          // the end of the data is no end byte in the buffer
      {"1,next", kInfinity, "next"},
      {"1,next", -kInfinity, "1"},
  };
  for (const Skip& skip : skips) {
    FakeProgram program;
    program.seam->add_file("/game/data.txt", skip.bytes);
    std::string left;
    const ErrorNumber error = program.run([&] {
      program.channels.open_channel("data.txt", 2, Mode::kInput);
      FieldReader fields(program.channels, 2);
      fields.skip_number_at_most(skip.bound);
      left = fields.read_string();
    });
    EXPECT_EQ(error, ErrorNumber::kNone) << skip.bytes;
    EXPECT_EQ(left, skip.left) << skip.bytes << " against " << skip.bound;
  }
}

TEST(FieldReader, NeedsAnInputChannel) {
  FakeProgram program;
  EXPECT_EQ(program.run([&] { read_string_field(program.channels, 2); }),
            ErrorNumber::kBadFileNameOrNumber);
  FakeProgram writing;
  EXPECT_EQ(writing.run([&] {
    writing.channels.open_channel("out.txt", 2, Mode::kOutput);
    read_single_field(writing.channels, 2);
  }),
            ErrorNumber::kInputPastEndOfFile);
}

TEST(FieldReader, ReadFailuresAreFatal) {
  struct ReadFailure {
    int error;
    ErrorNumber expected;
  };
  const ReadFailure failures[] = {
      {EBUSY, ErrorNumber::kPermissionDenied},
      {EIO, ErrorNumber::kDeviceIoError},
      {EINVAL, ErrorNumber::kPathFileAccessError},
  };
  for (const ReadFailure& f : failures) {
    FakeProgram program;
    program.seam->add_file("/game/data.txt", "Ann\r\n");
    program.seam->add_failure_rule([&](const host::SeamRecord& call) {
      return call.call == host::SeamCall::kRead ? f.error : 0;
    });
    EXPECT_EQ(program.run([&] {
      program.channels.open_channel("data.txt", 2, Mode::kInput);
      read_string_field(program.channels, 2);
    }),
              f.expected);
  }
}

}  // namespace
}  // namespace textio
