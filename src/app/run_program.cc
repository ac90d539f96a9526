#include "app/run_program.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/steps.h"
#include "frame/frame.h"
#include "host/posix/files_posix.h"
#include "host/process.h"
#include "host/real_host.h"
#include "textio/channels.h"
#include "textio/dry_run.h"
#include "textio/game_directory.h"

#ifndef GT_VERSION
#define GT_VERSION "0.0.0"
#endif

namespace app {

namespace {

constexpr std::string_view kPackage = "glyphtangle-tools";
constexpr std::string_view kVersion = GT_VERSION;
constexpr std::string_view kLicence =
    "Copyright (C) 2026 the Glyphtangle tools authors.\n"
    "License: MIT.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

std::string refusal_text(const ProgramInfo& program, std::string_view refusal,
                         std::string_view line_end) {
  std::string text(program.name);
  text += ": ";
  text += refusal;
  text += line_end;
  text += frame::help_hint(program.name);
  text += line_end;
  return text;
}

// The text with each of its line ends the host's.
std::string with_line_ends(std::string_view text, std::string_view line_end) {
  std::string lines;
  for (const char byte : text) {
    if (byte == '\n') {
      lines += line_end;
    } else {
      lines += byte;
    }
  }
  return lines;
}

// Prints the answer to --help or --version; a failed write or close of standard output is told
// on standard error, so that "gtbull --help >/dev/full" does not pass for a success.
int answer(host::Process& process, const ProgramInfo& program, std::string_view text) {
  const std::optional<std::string> failure =
      process.write_standard_output_and_close(with_line_ends(text, process.line_end()));
  if (!failure) return kAnswered;
  process.write_standard_error(std::string(program.name) + ": write error: " + *failure +
                               std::string(process.line_end()));
  return kAnswerNotWritten;
}

// The first line of "--version": the name, the package in parentheses, the version last.
std::string version_text(const ProgramInfo& program) {
  std::string text(program.name);
  text += " (";
  text += kPackage;
  text += ") ";
  text += kVersion;
  text += '\n';
  return text;
}

int run_over(host::ProcessSeam& seam, host::Files& files, std::vector<std::string> arguments,
             const ProgramInfo& program, std::string_view line_end) {
  CommandLine line = read_command_line(std::move(arguments), program.command_line);
  host::Process process(seam, std::move(line.operands), line_end);
  // The options come before anything that could touch a file.
  switch (line.request) {
    case CommandLine::Request::kHelp:
      return answer(process, program, program.help());
    case CommandLine::Request::kShowVersion:
      return answer(process, program, version_text(program) + std::string(kLicence));
    case CommandLine::Request::kRefused:
      process.write_standard_error(refusal_text(program, line.refusal, line_end));
      return kRefusedCommandLine;
    case CommandLine::Request::kRun:
      break;
  }
  frame::Frame frame(process, program.module_name, program.name);
  textio::DryRun dry_run;
  textio::Channels channels(files, frame, line.dry_run ? &dry_run : nullptr);
  const int status = frame.run([&] {
    // Started by root in a directory of the game's user: from here on that user, before the
    // first file is touched.
    frame.at(kAtSwitchOfUser);
    if (std::string failure; !files.become_working_directory_owner(&failure)) {
      frame.fatal(frame::ErrorNumber::kPermissionDenied, std::move(failure));
    }
    // Root that stays root, in a directory of its own that another user could write, could be
    // led by a planted link to any file of root's.
    textio::trust_game_directory(files, frame);
    // Another run of ours in the directory ends before this one touches a file.
    frame.at(kAtDirectoryLock);
    textio::lock_game_directory(files, frame);
    program.main_routine(channels, frame, line);
  });
  // What a dry run would have done is its answer, told as --help's is; one that failed has said
  // what a run would meet.
  if (!line.dry_run || status != 0) return status;
  return answer(process, program, dry_run.report(program.name));
}

}  // namespace

int run_program(host::FileSystemSeam& file_system, host::ProcessSeam& process,
                std::vector<std::string> arguments, const ProgramInfo& program) {
  host::PosixFiles files(file_system);
  return run_over(process, files, std::move(arguments), program, "\n");
}

int run_program(int argc, char** argv, const ProgramInfo& program) {
  host::RealHost host;
  return run_over(host.process_seam(), host.files(), host::RealHost::arguments(argc, argv), program,
                  host::RealHost::kLineEnd);
}

}  // namespace app
