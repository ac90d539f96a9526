// A dry run (--dry-run): the run reads what it always reads and judges every file that it would
// write at the open that would write it, as the host would judge it there, but opens none of them
// for output (Channels in its dry mode). What it would have done is kept here in the run's order,
// for the report that the program prints once the run has ended well.
#ifndef TEXTIO_DRY_RUN_H_
#define TEXTIO_DRY_RUN_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textio {

class DryRun {
 public:
  // A file that the run would write, as the report names it ("replace player.dat
  // (C:\GAME\PLAYER.DAT)"); it is listed once kept, as its close would keep it.
  std::size_t add_output(std::string line);
  void keep(std::size_t output);
  // An output that the run discards: a file that a run would not leave behind.
  void drop(std::size_t output);

  // A line of the report from the main routine: a note under the file that the run is writing
  // (the last one added, still open), or where none is, a line of its own.
  void tell(std::string line);

  // The report, each line ended by '\n': `program` and what it would have done, then what no
  // dry run can foresee.
  std::string report(std::string_view program) const;

 private:
  enum class State { kOpen, kKept, kDropped };
  struct Entry {
    std::string line;
    std::vector<std::string> notes;
    State state = State::kOpen;
  };
  std::vector<Entry> entries_;
};

}  // namespace textio

#endif  // TEXTIO_DRY_RUN_H_
