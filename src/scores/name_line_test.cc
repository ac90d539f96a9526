/*
 * Checks name_line_text() by a round trip: a name is turned into its line, put into a file of a
 * FakeProgram and read again with read_string_field(). A table fixes the exact line for chosen
 * names. Two random tests then cover names taken from the reader's own output, which must come
 * back unchanged, and arbitrary bytes, which must at least stay one field.
 */
#include "scores/name_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/fake_program.h"
#include "textio/field_reader.h"

namespace scores {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

struct FieldsRead {
  ErrorNumber error = ErrorNumber::kNone;
  std::vector<std::string> fields;
};

// Reads `count` string fields with the real field reader from a file holding `bytes`.
FieldsRead read_string_fields(const std::string& bytes, int count) {
  // Each call has a program of its own, so no channel or file state passes from one read to the
  // next.
  FakeProgram program;
  program.seam->add_file("/game/names.dat", bytes);
  FieldsRead read;
  // The fields go into `read` one by one, so those read before an error are still there beside its
  // number.
  read.error = program.run([&] {
    program.channels.open_channel("names.dat", 2, textio::Mode::kInput);
    for (int i = 0; i < count; ++i) {
      read.fields.push_back(textio::read_string_field(program.channels, 2));
    }
  });
  return read;
}

// What a name's line and a following line "end" read back as: the two fields, when the name's
// line is one field, as it must be.
FieldsRead read_back(const std::string& name) {
  // The second field shows where the first one ended. Were "Smith, J" written bare, the comma
  // would split it and the second field would be "J" in place of "end".
  return read_string_fields(name_line_text(name) + "\r\nend\r\n", 2);
}

std::string shown(const std::string& bytes) {
  std::string text;
  for (const char character : bytes) {
    // Where char is signed, a byte such as FFh would be negative and give a wrong index into
    // kDigits; as unsigned it is shown as {FF}.
    const auto byte = static_cast<unsigned char>(character);
    if (byte >= 0x20 && byte < 0x7F) {
      text += character;
    } else {
      constexpr char kDigits[] = "0123456789ABCDEF";
      text += "{";
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0xF];
      text += "}";
    }
  }
  return text;
}

struct NameCase {
  const char* what;
  std::string name;
  std::string line;  // the line's text, without the line end
  std::string read;  // what the reader then delivers
};

TEST(NameLine, WritesEachNameSoThatItReadsBackAsOneField) {
  // The line and the text read back are given apart, so that a failure tells whether the writing
  // or the reading changed. The last name is built with its length, 4, because the literal alone
  // would end at its NUL.
  const NameCase cases[] = {
      {"a plain name stands bare", "Ann Lee", "Ann Lee", "Ann Lee"},
      {"the empty name is an empty line", "", "", ""},
      {"a comma needs quotation marks", "Smith, J", "\"Smith, J\"", "Smith, J"},
      {"leading blanks", "  Ann", "\"  Ann\"", "  Ann"},
      {"a trailing blank", "Ann ", "\"Ann \"", "Ann "},
      {"a leading TAB", "\tAnn", "\"\tAnn\"", "\tAnn"},
      {"a trailing TAB is kept bare", "Ann\t", "Ann\t", "Ann\t"},
      {"a line end inside", "a\r\nb", "\"a\r\nb\"", "a\r\nb"},
      {"a lone CR", "a\rb", "\"a\rb\"", "a\rb"},
      {"a leading LF", "\nAnn", "\"\nAnn\"", "\nAnn"},
      {"a quotation mark inside a bare name", "a\"b", "a\"b", "a\"b"},
      {"8-bit bytes pass", "\x80\xFF\x1B", "\x80\xFF\x1B", "\x80\xFF\x1B"},
      // Names the reader never delivers: the nearest form that is still one field.
      {"a leading quotation mark is dropped", "\"ab", "ab", "ab"},
      {"quotation marks go when the name needs them", "a\"b,c", "\"ab,c\"", "ab,c"},
      {"a blank before a quotation mark", " a\"b", "\" ab\"", " ab"},
      {"NUL and 1Ah are dropped", std::string("a\0b\x1A", 4), "ab", "ab"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(name_line_text(c.name), c.line);
    const FieldsRead read = read_back(c.name);
    ASSERT_EQ(read.error, ErrorNumber::kNone);
    EXPECT_EQ(read.fields, (std::vector<std::string>{c.read, "end"}));
  }
}

// Bytes that matter to the field reader come often, others now and then.
std::string random_bytes(std::mt19937& random) {
  static constexpr char kSpecial[] = {'"', ',', '\r', '\n', ' ', '\t', '\0', '\x1A', 'a', 'b'};
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> pick(0, 15);
  std::uniform_int_distribution<int> any(0, 255);
  std::string bytes;
  for (int i = length(random); i > 0; --i) {
    const auto choice = static_cast<std::size_t>(pick(random));
    // kSpecial holds 10 bytes and `choice` runs from 0 to 15, so 10 picks in 16 take a special
    // byte and the other 6 draw from all 256 values.
    bytes += choice < sizeof kSpecial ? kSpecial[choice] : static_cast<char>(any(random));
  }
  return bytes;
}

// The random bytes are read as a field first, and the name under test is what the reader made of
// them, so nothing that it could not deliver is asked to survive.
TEST(NameLine, EveryNameTheReaderDeliversReadsBackUnchanged) {
  constexpr std::uint32_t kSeed = 20260511;
  std::mt19937 random(kSeed);
  for (int round = 0; round < 3000; ++round) {
    const std::string input = random_bytes(random) + "\r\n";
    const FieldsRead source = read_string_fields(input, 1);
    if (source.error != ErrorNumber::kNone) continue;  // only blanks: no name at all
    const std::string& name = source.fields[0];
    const FieldsRead read = read_back(name);
    // The message carries the input as well as the seed, since the standard leaves the algorithm
    // of uniform_int_distribution open and another library may draw other bytes from the same
    // seed.
    ASSERT_EQ(read.error, ErrorNumber::kNone)
        << "seed " << kSeed << " round " << round << " input " << shown(input);
    ASSERT_EQ(read.fields, (std::vector<std::string>{name, "end"}))
        << "seed " << kSeed << " round " << round << " input " << shown(input) << " name "
        << shown(name) << " line " << shown(name_line_text(name));
  }
}

TEST(NameLine, AnyNameAtAllStaysOneField) {
  constexpr std::uint32_t kSeed = 7;
  std::mt19937 random(kSeed);
  for (int round = 0; round < 3000; ++round) {
    const std::string name = random_bytes(random);
    const FieldsRead read = read_back(name);
    ASSERT_EQ(read.error, ErrorNumber::kNone) << "seed " << kSeed << " name " << shown(name);
    // The size is asserted before the fields are indexed below.
    ASSERT_EQ(read.fields.size(), 2u);
    EXPECT_EQ(read.fields[1], "end") << "seed " << kSeed << " name " << shown(name);
    // Without a quotation mark, NUL or 1Ah nothing is dropped from the name, so it must also come
    // back unchanged. The set is built with its length, 3, or it would end at the NUL and leave
    // out 1Ah.
    if (name.find_first_of(std::string("\"\0\x1A", 3)) == std::string::npos) {
      EXPECT_EQ(read.fields[0], name) << "seed " << kSeed << " name " << shown(name);
    }
  }
}

}  // namespace
}  // namespace scores
