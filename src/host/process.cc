#include "host/process.h"

#include <cerrno>
#include <cstddef>
#include <utility>

#include "host/seam.h"

namespace host {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// Long enough for the prompt to be seen before the key wait, short enough not to be noticed.
constexpr int kBriefPauseMilliseconds = 250;

}  // namespace

Process::Process(Seam& seam, std::vector<std::string> arguments)
    : seam_(seam), arguments_(std::move(arguments)) {}

std::string Process::command_tail() const {
  std::string tail;
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += arguments_[i];
  }
  return tail;
}

void Process::write_standard_output(std::uint8_t byte) {
  std::size_t written = 0;
  int failure = 0;
  do {
    failure = seam_.write(kStandardOutput, &byte, 1, &written);
  } while (failure == EINTR);
  // Any other failure is ignored: the report is the last word of a failing run, and nothing
  // could be told about it anyway.
}

bool Process::standard_input_is_console() { return seam_.isatty(kStandardInput); }

bool Process::standard_output_is_console() { return seam_.isatty(kStandardOutput); }

void Process::pause_briefly() { seam_.sleep_milliseconds(kBriefPauseMilliseconds); }

void Process::discard_type_ahead_and_wait_for_key() {
  // Failures are ignored: the key only lets the user read the report, its value is never used.
  seam_.flush_terminal_input(kStandardInput);
  seam_.read_key_without_echo(kStandardInput);
}

void Process::switch_break_checking_off() {
  if (break_saved_) return;
  seam_.ignore_interrupt();
  // A reader of standard output that has gone away must not end the process before the end of
  // the run has closed the channels; the writes then simply fail.
  seam_.ignore_broken_pipe();
  break_saved_ = true;
}

void Process::restore_break_checking() {
  if (!break_saved_) return;
  seam_.restore_interrupt();
  break_saved_ = false;
}

}  // namespace host
