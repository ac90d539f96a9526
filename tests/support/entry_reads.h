// A file read as roster entries (two strings, then a number passed over when its text shows it at
// most a bound), either by the entry scan (its runs of entries and its group of reads for an
// entry, the field reader's reads where it leaves an entry to them) or by the plain field reader
// one field after the other, the reference: for each entry whether its number is at most the
// bound (passed over or read), else the number and the first string held, and how many calls the
// host had by then; and the error that ends the run. Both ways must agree, so that the host is
// asked for more bytes at the same entry too.
#ifndef TESTS_SUPPORT_ENTRY_READS_H_
#define TESTS_SUPPORT_ENTRY_READS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scores/entry_scan.h"
#include "support/fake_program.h"
#include "textio/field_reader.h"
#include "textio/plain_field_reader.h"

namespace testing_support {

enum class EntryReads { kScanned, kPlain };

// `lead` string fields are read before the entries.
inline std::vector<std::string> read_entries(const std::string& bytes, double bound, EntryReads how,
                                             std::size_t lead = 0) {
  FakeProgram program;
  program.seam->add_file("/game/data.txt", bytes);
  std::vector<std::string> got;
  const frame::ErrorNumber error = program.run([&] {
    program.channels.open_channel("data.txt", 2, textio::Mode::kInput);
    textio::FieldReader fields(program.channels, 2);
    textio::PlainFieldReader plain(program.channels, 2);
    scores::EntryScan scan(fields);
    for (std::size_t i = 0; i < lead; ++i) plain.read_string();
    const auto record_calls = [&] {
      got.push_back("calls " + std::to_string(program.seam->records().size()));
    };
    while (true) {
      double number = bound;
      if (how == EntryReads::kScanned) {
        // Two runs of one entry, then one group, so that both ways of passing are read, and the
        // calls are counted after each entry.
        for (int run = 0; run < 2 && scan.pass_entries_at_most(bound, 1) == 1; ++run) {
          got.emplace_back("at most");
          record_calls();
        }
        // The scan may pass over a number that the plain reads read, when it is at most the
        // bound all the same.
        if (!scan.read_entry_passing_score_at_most(bound)) number = fields.read_double();
      } else {
        fields.input().hold(plain.read_string());
        plain.read_string();
        number = plain.read_double();
      }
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
