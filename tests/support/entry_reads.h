// A file read as roster entries (two strings, then a number passed over when its text shows it at
// most a bound), either with the field reader's runs of entries and group of reads for an entry,
// or with the same reads one by one: for each entry whether its number is at most the bound (passed
// over or read), else the number and the first string held, and how many calls the host had by
// then; and the error that ends the run. Both ways must agree, so that the host is asked for more
// bytes at the same entry too.
#ifndef TESTS_SUPPORT_ENTRY_READS_H_
#define TESTS_SUPPORT_ENTRY_READS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/fake_program.h"
#include "textio/field_reader.h"

namespace testing_support {

enum class EntryReads { kGrouped, kOneByOne };

// `lead` string fields are read before the entries.
inline std::vector<std::string> read_entries(const std::string& bytes, double bound, EntryReads how,
                                             std::size_t lead = 0) {
  FakeProgram program;
  program.seam->add_file("/game/data.txt", bytes);
  std::vector<std::string> got;
  const frame::ErrorNumber error = program.run([&] {
    program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
    textio::FieldReader fields(program.channels, 2);
    for (std::size_t i = 0; i < lead; ++i) fields.read_string();
    const auto record_calls = [&] {
      got.push_back("calls " + std::to_string(program.seam->records().size()));
    };
    while (true) {
      bool passed;
      if (how == EntryReads::kGrouped) {
        // Two runs of one entry, then one group, so that both ways of passing are read, and the
        // calls are counted after each entry.
        for (int run = 0; run < 2 && fields.pass_entries_at_most(bound, 1) == 1; ++run) {
          got.emplace_back("at most");
          record_calls();
        }
        passed = fields.read_two_strings_passing_number_at_most(bound);
      } else {
        fields.input().hold(fields.read_string());
        fields.read_string();
        passed = fields.skip_number_at_most(bound);
      }
      // The group may pass over a number that the reads one by one leave to the read, when it
      // is at most the bound all the same.
      const double number = passed ? bound : fields.read_double();
      if (number <= bound) {
        got.emplace_back("at most");
      } else {
        got.push_back(std::to_string(number));
        got.emplace_back(fields.input().held());
      }
      record_calls();
    }
  });
  got.push_back(std::to_string(static_cast<int>(error)));
  return got;
}

}  // namespace testing_support

#endif  // TESTS_SUPPORT_ENTRY_READS_H_
