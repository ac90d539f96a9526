#include "textio/plain_field_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/fake_program.h"
#include "textio/field_reader.h"

namespace textio {
namespace {

using frame::ErrorNumber;
using testing_support::FakeProgram;

// The limit is the plain path's, where every field too long to stand whole in the buffer goes.
TEST(PlainFieldReader, FieldTextHoldsAtMost32766Bytes) {
  struct Limit {
    std::string bytes;
    ErrorNumber error;
  };
  const Limit limits[] = {
      {std::string(32766, 'x') + "\r\n", ErrorNumber::kNone},
      {std::string(32767, 'x') + "\r\n", ErrorNumber::kIllegalFunctionCall},
      // The opening quotation mark is part of the field text.
      {"\"" + std::string(32765, 'x') + "\"\r\n", ErrorNumber::kNone},
      {"\"" + std::string(32766, 'x') + "\"\r\n", ErrorNumber::kIllegalFunctionCall},
      // Dropped bytes do not count.
      {std::string(32766, 'x') + std::string(10, '\0') + "\r\n", ErrorNumber::kNone},
      {std::string(8 << 20, '7'), ErrorNumber::kIllegalFunctionCall},
  };
  for (const Limit& limit : limits) {
    for (const bool plain : {true, false}) {
      FakeProgram program;
      program.seam->add_file("/game/data.txt", limit.bytes);
      std::size_t length = 0;
      const ErrorNumber error = program.run([&] {
        program.channels.open_channel("data.txt", 2, Mode::kInput);
        length = plain ? PlainFieldReader(program.channels, 2).read_string().size()
                       : read_string_field(program.channels, 2).size();
      });
      EXPECT_EQ(error, limit.error) << limit.bytes.size() << (plain ? ", plain" : "");
      if (error == ErrorNumber::kNone) {
        EXPECT_GE(length, 32765u);
      }
    }
  }
}

}  // namespace
}  // namespace textio
