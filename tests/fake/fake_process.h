// The process around the in-memory file system, for tests, as its process seam: its standard
// streams and terminal (which streams are terminals, the keys typed ahead, what went to standard
// output, standard error and the terminal), its signal handling, its pauses, its clock, and its
// identity (user, groups and the user database), which the memory seam answers its identity calls
// from and gives new files. Nothing here is recorded or fails but as the system would.
#ifndef FAKE_FAKE_PROCESS_H_
#define FAKE_FAKE_PROCESS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/local_time.h"
#include "host/process_seam.h"

namespace host {

class FakeProcess : public ProcessSeam {
 public:
  // Setting up.
  void set_terminal(int stream, bool is_terminal) { terminals_[stream] = is_terminal; }
  void queue_keys(const std::string& keys) { keys_ += keys; }
  // The process's identity: user 0 and group 0 by default. switch_identity succeeds for user 0
  // only, as on the real system; user_groups knows the users added here.
  void set_identity(std::uint32_t user, std::uint32_t group);
  void add_user(std::uint32_t user, std::uint32_t primary_group, std::vector<std::uint32_t> groups);

  // Looking.
  std::uint32_t user() const { return user_; }
  std::uint32_t group() const { return group_; }
  const std::vector<std::uint32_t>& groups() const { return groups_; }
  const std::string& standard_output() const { return standard_output_; }
  const std::string& standard_error() const { return standard_error_; }
  const std::string& terminal_output() const { return terminal_output_; }
  int terminal_input_flushes() const { return terminal_input_flushes_; }
  int keys_read() const { return keys_read_; }
  const std::vector<int>& sleeps() const { return sleeps_; }
  bool interrupt_ignored() const { return interrupt_ignored_; }
  bool broken_pipe_ignored() const { return broken_pipe_ignored_; }

  // The bytes of the terminal and the standard streams, as the file system moves them: what the
  // descriptors 0, 1 and 2 of the memory seam read and write, and its terminal device.
  // Up to `size` of the keys typed ahead, taken off the queue.
  std::string take_keys(std::size_t size);
  void write_standard_output(const char* bytes, std::size_t size);
  void write_standard_error(const char* bytes, std::size_t size);
  void write_terminal(const char* bytes, std::size_t size);

  // Opens the standard streams again, as for a new process.
  void open_standard_streams() { closed_streams_.clear(); }

  // The process seam (process_seam.h). A closed stream takes no more writes (EBADF).
  int write_standard(StandardStream stream, const void* data, std::size_t size,
                     std::size_t* written) override;
  int close_standard(StandardStream stream) override;
  bool is_terminal(StandardStream stream) override;
  int flush_terminal_input(StandardStream stream) override;
  int read_key_without_echo(StandardStream stream) override;
  void sleep_milliseconds(int milliseconds) override { sleeps_.push_back(milliseconds); }
  LocalTime local_time() override { return local_time_; }
  void ignore_interrupt() override;
  void restore_interrupt() override;
  void ignore_broken_pipe() override { broken_pipe_ignored_ = true; }

  // The identity calls of the memory seam, as the file system seam has them.
  int user_groups(std::uint32_t user, std::uint32_t* primary_group,
                  std::vector<std::uint32_t>* groups) const;
  int switch_identity(std::uint32_t user, std::uint32_t group,
                      const std::vector<std::uint32_t>& groups);

 private:
  struct User {
    std::uint32_t primary_group = 0;
    std::vector<std::uint32_t> groups;
  };

  std::map<int, bool> terminals_;
  std::set<int> closed_streams_;
  std::string keys_;
  std::string standard_output_;
  std::string standard_error_;
  std::string terminal_output_;
  int terminal_input_flushes_ = 0;
  int keys_read_ = 0;
  std::vector<int> sleeps_;
  bool interrupt_ignored_ = false;
  bool interrupt_saved_ = false;
  bool interrupt_ignored_before_ = false;
  bool broken_pipe_ignored_ = false;
  LocalTime local_time_{2026, 1, 5, 4, 0, 0, 60};  // what the clock tells, always
  std::uint32_t user_ = 0;
  std::uint32_t group_ = 0;
  std::vector<std::uint32_t> groups_;
  std::map<std::uint32_t, User> users_;
};

}  // namespace host

#endif  // FAKE_FAKE_PROCESS_H_
