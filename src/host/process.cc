#include "host/process.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "host/process_seam.h"

namespace host {

namespace {

// Writes all of `text` to `stream`, going on after partial writes; 0 or the errno of the failure.
int write_whole(ProcessSeam& seam, StandardStream stream, std::string_view text) {
  while (!text.empty()) {
    std::size_t written = 0;
    const int failure = seam.write_standard(stream, text.data(), text.size(), &written);
    if (failure == EINTR) continue;
    if (failure != 0) return failure;
    if (written == 0) return EIO;  // a device that takes nothing would be written to forever
    text.remove_prefix(written);
  }
  return 0;
}

// Long enough for the prompt to be seen before the key wait, short enough not to be noticed.
constexpr int kBriefPauseMilliseconds = 250;

}  // namespace

Process::Process(ProcessSeam& seam, std::vector<std::string> arguments, std::string_view line_end)
    : seam_(seam), arguments_(std::move(arguments)), line_end_(line_end) {}

std::string Process::command_tail() const {
  std::string tail;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments_[i];
  }
  return tail;
}

void Process::write_standard_output(std::uint8_t byte) {
  before_standard_write();
  std::size_t written = 0;
  int failure = 0;
  do {
    failure = seam_.write_standard(kStandardOutput, &byte, 1, &written);
  } while (failure == EINTR);
  // Any other failure is ignored: the report is the last word of a failing run, and nothing
  // could be told about it anyway.
}

std::optional<std::string> Process::write_standard_output_and_close(std::string_view text) {
  before_standard_write();
  int failure = write_whole(seam_, kStandardOutput, text);
  const int close_failure = seam_.close_standard(kStandardOutput);
  if (failure == 0) failure = close_failure;
  if (failure == 0) return std::nullopt;
  return std::string(std::strerror(failure));
}

void Process::write_standard_error(std::string_view text) {
  before_standard_write();
  write_whole(seam_, kStandardError, text);
}

bool Process::standard_input_is_console() { return seam_.is_terminal(kStandardInput); }

bool Process::standard_output_is_console() { return seam_.is_terminal(kStandardOutput); }

void Process::pause_briefly() { pause(kBriefPauseMilliseconds); }

void Process::pause(int milliseconds) { seam_.sleep_milliseconds(milliseconds); }

LocalTime Process::local_time() { return seam_.local_time(); }

void Process::discard_type_ahead_and_wait_for_key() {
  // Failures are ignored: the key only lets the user read the report, its value is never used.
  seam_.flush_terminal_input(kStandardInput);
  seam_.read_key_without_echo(kStandardInput);
}

void Process::switch_break_checking_off() {
  if (break_saved_) return;
  seam_.ignore_interrupt();
  broken_pipe_to_ignore_ = true;
  break_saved_ = true;
}

void Process::before_standard_write() {
  // A reader of standard output that has gone away must not end a run before the end of the run
  // has closed the channels; the writes then simply fail. Only the standard streams can meet
  // one (an output that is a pipe is refused), so the signal is ignored before their first write.
  if (!broken_pipe_to_ignore_) return;
  seam_.ignore_broken_pipe();
  broken_pipe_to_ignore_ = false;
}

void Process::restore_break_checking() {
  if (!break_saved_) return;
  seam_.restore_interrupt();
  break_saved_ = false;
}

}  // namespace host
