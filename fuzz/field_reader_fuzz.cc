// Any file, read field by field in any order of kinds, either delivers values or ends the run
// with one of the reader's fatal errors, and the field reader's reads give what the plain
// reader's give: the same values and the same end, the host asked for more bytes at the same
// moments. Read again with number fields passed over where their text shows them at most a
// bound, it gives the same fields and the same end, and every field passed over reads at most
// the bound. Read as roster entries, the entry scan gives what the plain reader's reads one by
// one give.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "support/entry_reads.h"
#include "support/fake_program.h"
#include "textio/field_reader.h"
#include "textio/plain_field_reader.h"

namespace {

struct Field {
  std::string text;  // a string's value
  double number = 0;
  bool passed_over = false;
  std::size_t calls = 0;  // the host's calls once the field is read
  bool operator==(const Field& other) const {
    return text == other.text && passed_over == other.passed_over && calls == other.calls &&
           std::bit_cast<std::uint64_t>(number) == std::bit_cast<std::uint64_t>(other.number);
  }
};

struct Run {
  std::vector<Field> fields;
  frame::ErrorNumber error = frame::ErrorNumber::kNone;
};

enum class Reader { kPlain, kFast };

Run read_fields(const std::string& bytes, std::uint8_t kinds, Reader reader, const double* bound) {
  testing_support::FakeProgram program;
  program.seam->add_file("/game/data.txt", bytes);
  Run run;
  run.error = program.run([&] {
    program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
    textio::FieldReader fields(program.channels, 2);
    textio::PlainFieldReader plain(program.channels, 2);
    const bool fast = reader == Reader::kFast;
    for (unsigned read = 0;; ++read) {
      const unsigned kind = (kinds >> (2 * (read % 4))) & 3u;
      Field field;
      if (kind <= 1) {
        field.text = fast ? fields.read_string() : plain.read_string();
        if (field.text.size() > 32766) std::abort();
      } else if (bound != nullptr && fields.skip_number_at_most(*bound)) {
        field.passed_over = true;
      } else if (kind == 2) {
        field.number = fast ? fields.read_single() : plain.read_single();
      } else {
        field.number = fast ? fields.read_double() : plain.read_double();
      }
      field.calls = program.seam->records().size();
      run.fields.push_back(field);
    }
  });
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the kinds of the reads, two bits a read, over and over.
  const std::uint8_t kinds = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const Run plain = read_fields(bytes, kinds, Reader::kPlain, nullptr);
  switch (plain.error) {
    case frame::ErrorNumber::kInputPastEndOfFile:
    case frame::ErrorNumber::kOverflow:
    case frame::ErrorNumber::kTypeMismatch:
    case frame::ErrorNumber::kIllegalFunctionCall:
      break;
    default:
      std::abort();
  }
  const Run fast = read_fields(bytes, kinds, Reader::kFast, nullptr);
  if (fast.error != plain.error || !(fast.fields == plain.fields)) std::abort();

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double bounds[] = {-kInfinity, -10, -1, 0, 0.5, 1, 3, 99, 12345, 1e9, kInfinity};
  const double bound = bounds[bytes.size() % std::size(bounds)];
  Run skipping = read_fields(bytes, kinds, Reader::kFast, &bound);
  if (skipping.error != plain.error || skipping.fields.size() != plain.fields.size()) std::abort();
  for (std::size_t i = 0; i < plain.fields.size(); ++i) {
    Field& field = skipping.fields[i];
    if (field.passed_over) {
      if (!(plain.fields[i].number <= bound)) std::abort();
      field.number = plain.fields[i].number;
      field.passed_over = false;
    }
    if (!(field == plain.fields[i])) std::abort();
  }
  using testing_support::EntryReads;
  if (testing_support::read_entries(bytes, bound, EntryReads::kScanned) !=
      testing_support::read_entries(bytes, bound, EntryReads::kPlain)) {
    std::abort();
  }
  return 0;
}
