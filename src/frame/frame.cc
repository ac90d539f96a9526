/*
 * Runs a main routine and the registered end steps, and turns what they throw into reports and an
 * exit status. fatal() and refuse() leave their caller by exception; run() catches the outcome,
 * writes the report or the refusal's line, and then enters the end sequence, which catches,
 * reports and repeats by itself. location_ is shared by all of this: at() sets it, each pass of
 * the end sequence overwrites it, and a report reads it only as it is written. So a failure has to
 * be reported before the next pass begins.
 */
#include "frame/frame.h"

#include <new>
#include <optional>
#include <utility>

#include "frame/command_tail.h"
#include "frame/steps.h"
#include "host/process.h"

namespace frame {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kReportIn = " in ";
constexpr std::string_view kReportModule = "module ";
constexpr std::string_view kReportAtAddress = " at address ";
constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

// Fills exactly four characters from the right and adds no NUL: 0x00A0 puts '0' in digits[3], 'A'
// in digits[2], then two zeros.
void put_hex(std::uint16_t value, char* digits) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    digits[i] = kHexDigits[value & 0xFu];
    value = static_cast<std::uint16_t>(value >> 4);
  }
}

// The fatal error that `operation` raised, a std::bad_alloc escaping it counting as error 7;
// empty when it ended normally.
std::optional<FatalUnwind> fatal_error_of(const std::function<void()>& operation) {
  try {
    operation();
  } catch (FatalUnwind& unwind) {
    return std::move(unwind);
  } catch (const std::bad_alloc&) {
    // The explanation stays empty, so the line on standard error falls back to the error's own
    // message.
    return FatalUnwind{ErrorNumber::kOutOfMemory, {}};
  }
  return std::nullopt;
}

}  // namespace

std::string help_hint(std::string_view command_name) {
  std::string line = "Try '";
  line += command_name;
  line += " --help' for more information.";
  return line;
}

Frame::Frame(host::Process& process, std::string_view module_name, std::string_view command_name)
    : process_(process), module_name_(module_name), command_name_(command_name) {}

int Frame::run(const std::function<void()>& main_routine) {
  start_up();

  std::optional<std::string> refused;
  const std::optional<FatalUnwind> raised = fatal_error_of([&] {
    // The refusal is caught inside the operation because fatal_error_of handles only FatalUnwind
    // and std::bad_alloc; a RefusalUnwind passing through it would leave run() altogether.
    try {
      main_routine();
    } catch (RefusalUnwind& refusal) {
      refused = std::move(refusal.explanation);
    }
  });
  // Set before the end steps, which may ask error_state() how the run went. The report comes
  // before them too, as the end sequence replaces the location of the failed step with its own.
  error_state_ = raised ? raised->number : ErrorNumber::kNone;
  if (raised) write_fatal_report(*raised);
  if (refused) write_error_line(*refused, false);
  const ErrorNumber last = run_end_sequence(error_state_);
  // A refusal gives its status 2 only when the end steps all complete. If one of them raises error
  // 61, the run goes on below and returns 61.
  if (refused && last == ErrorNumber::kNone) {
    process_.restore_break_checking();
    return kRefusedStatus;
  }

  // Only a run with both ends on the console gets the return prompt; a redirected end must not
  // make the program wait for a key nobody is told to press. Asked only of a failed run, as a run
  // that ends well never needs to know.
  if (last != ErrorNumber::kNone && process_.standard_input_is_console() &&
      process_.standard_output_is_console()) {
    show_return_prompt();
  }
  process_.restore_break_checking();
  return static_cast<int>(last);
}

std::string Frame::command_tail() const { return shape_command_tail(process_.command_tail()); }

std::string Frame::typed_command_tail() const {
  // The qualified name is needed: unqualified, it would find this member, which takes no argument.
  return frame::typed_command_tail(process_.command_tail());
}

void Frame::register_end_step(std::function<void()> step) { end_steps_.push_back(std::move(step)); }

void Frame::at(Location location) { location_ = location; }

void Frame::fatal(ErrorNumber number) { throw FatalUnwind{number, {}}; }

void Frame::refuse(std::string explanation) { throw RefusalUnwind{std::move(explanation)}; }

void Frame::fatal(ErrorNumber number, std::string explanation) {
  throw FatalUnwind{number, std::move(explanation)};
}

void Frame::fatal_pointing_to_help(ErrorNumber number, std::string explanation) {
  throw FatalUnwind{number, std::move(explanation), true};
}

// Only FatalUnwind is caught here, so a std::bad_alloc passes through even when `number` is
// kOutOfMemory; caught() does turn it into error 7.
bool Frame::attempt(ErrorNumber number, const std::function<void()>& operation,
                    std::string* explanation) {
  try {
    operation();
  } catch (FatalUnwind& unwind) {
    // Tested before the explanation is moved out, so that the rethrown error still carries it.
    if (unwind.number != number) throw;
    if (explanation != nullptr) *explanation = std::move(unwind.explanation);
    return false;
  }
  return true;
}

std::optional<FatalUnwind> Frame::caught(const std::function<void()>& operation) {
  return fatal_error_of(operation);
}

void Frame::pause(int milliseconds) { process_.pause(milliseconds); }

host::LocalTime Frame::local_time() { return process_.local_time(); }

void Frame::start_up() { process_.switch_break_checking_off(); }

ErrorNumber Frame::run_end_sequence(ErrorNumber error) {
  for (;;) {
    // Chosen anew on each pass, since a step may have called at() and `error` may have changed.
    // After a normal end, a first failure is reported at 0001:0001 and a second at 0001:0002.
    location_ = error == ErrorNumber::kNone ? kNormalEndLocation : kFatalEndLocation;
    const std::optional<FatalUnwind> raised = fatal_error_of([this] {
      for (const auto& step : end_steps_) step();
    });
    if (!raised) return error;
    // The step that failed has dropped what failed, so the next pass gets further.
    error = raised->number;
    error_state_ = raised->number;
    write_fatal_report(*raised);
  }
}

void Frame::write_fatal_report(const FatalUnwind& fatal) {
  const ErrorNumber number = fatal.number;
  // Four digits, the colon and four digits fill all nine characters; there is no NUL, so the text
  // is written by its size.
  char location[9];
  put_hex(location_.area, location);
  location[4] = ':';
  put_hex(location_.position, location + 5);

  write_text(kLineEnd);
  write_text(error_message(number));
  write_text(kReportIn);
  write_text(kReportModule);
  write_text(module_name_);
  write_text(kReportAtAddress);
  write_text(std::string_view(location, sizeof location));
  write_text(kLineEnd);

  // The report's words are the system's of old; beside them, the operator is told which file and
  // why, in the form that other tools use.
  write_error_line(
      fatal.explanation.empty() ? error_message(number) : std::string_view(fatal.explanation),
      fatal.points_to_help);
}

void Frame::write_error_line(std::string_view text, bool points_to_help) {
  std::string line = command_name_;
  if (!line.empty()) line += ": ";
  line += text;
  line += process_.line_end();
  if (points_to_help) {
    line += help_hint(command_name_);
    line += process_.line_end();
  }
  process_.write_standard_error(line);
}

void Frame::write_text(std::string_view text) {
  for (const char byte : text) process_.write_standard_output(static_cast<std::uint8_t>(byte));
}

void Frame::show_return_prompt() {
  write_text(kLineEnd);
  write_text(kReturnPrompt);
  // The pause comes before the discard, so keys typed during it are dropped as well and cannot
  // answer the prompt.
  process_.pause_briefly();
  process_.discard_type_ahead_and_wait_for_key();
  write_text(kLineEnd);
}

}  // namespace frame
