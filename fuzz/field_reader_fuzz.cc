// Any file, read field by field in any order of kinds, either delivers values or ends the run
// with one of the reader's fatal errors. Read again with number fields passed over where their
// text shows them at most a bound, it gives the same fields and the same end, and every field
// passed over reads at most the bound. Read as roster entries, the entry scan gives what the plain
// reader's reads one by one give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "support/entry_reads.h"
#include "support/fake_program.h"
#include "textio/field_reader.h"

namespace {

struct Field {
  std::string text;  // a string's value
  double number = 0;
  bool passed_over = false;
  bool operator==(const Field&) const = default;
};

struct Run {
  std::vector<Field> fields;
  frame::ErrorNumber error = frame::ErrorNumber::kNone;
};

Run read_fields(const std::string& bytes, std::uint8_t kinds, const double* bound) {
  testing_support::FakeProgram program;
  program.seam->add_file("/game/data.txt", bytes);
  Run run;
  run.error = program.run([&] {
    program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
    textio::FieldReader fields(program.channels, 2);
    for (unsigned read = 0;; ++read) {
      const unsigned kind = (kinds >> (2 * (read % 4))) & 3u;
      Field field;
      if (kind <= 1) {
        field.text = fields.read_string();
        if (field.text.size() > 32766) std::abort();
      } else if (bound != nullptr && fields.skip_number_at_most(*bound)) {
        field.passed_over = true;
      } else {
        field.number = kind == 2 ? fields.read_single() : fields.read_double();
      }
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

  const Run run = read_fields(bytes, kinds, nullptr);
  switch (run.error) {
    case frame::ErrorNumber::kInputPastEndOfFile:
    case frame::ErrorNumber::kOverflow:
    case frame::ErrorNumber::kTypeMismatch:
    case frame::ErrorNumber::kIllegalFunctionCall:
      break;
    default:
      std::abort();
  }

  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double bounds[] = {-kInfinity, -10, -1, 0, 0.5, 1, 3, 99, 12345, 1e9, kInfinity};
  const double bound = bounds[bytes.size() % std::size(bounds)];
  Run skipping = read_fields(bytes, kinds, &bound);
  if (skipping.error != run.error || skipping.fields.size() != run.fields.size()) std::abort();
  for (std::size_t i = 0; i < run.fields.size(); ++i) {
    Field& field = skipping.fields[i];
    if (field.passed_over) {
      if (!(run.fields[i].number <= bound)) std::abort();
      field = run.fields[i];
    }
    if (!(field == run.fields[i])) std::abort();
  }
  using testing_support::EntryReads;
  if (testing_support::read_entries(bytes, bound, EntryReads::kScanned) !=
      testing_support::read_entries(bytes, bound, EntryReads::kPlain)) {
    std::abort();
  }
  return 0;
}
