// Any file, read field by field in any order of kinds, either delivers values or ends the run
// with one of the reader's fatal errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/fake_program.h"
#include "textio/field_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the kinds of the reads, two bits a read, over and over.
  const std::uint8_t kinds = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  testing_support::FakeProgram program;
  program.seam->add_file("/game/data.txt", bytes);
  const frame::ErrorNumber error = program.run([&] {
    program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
    for (unsigned read = 0;; ++read) {
      switch ((kinds >> (2 * (read % 4))) & 3u) {
        case 0:
        case 1:
          if (textio::read_string_field(program.channels, 2).size() > 32766) std::abort();
          break;
        case 2:
          textio::read_single_field(program.channels, 2);
          break;
        default:
          textio::read_double_field(program.channels, 2);
      }
    }
  });
  switch (error) {
    case frame::ErrorNumber::kInputPastEndOfFile:
    case frame::ErrorNumber::kOverflow:
    case frame::ErrorNumber::kTypeMismatch:
    case frame::ErrorNumber::kIllegalFunctionCall:
      return 0;
    default:
      std::abort();
  }
}
