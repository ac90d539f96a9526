/*
 * Takes a program from its arguments to its exit status. A lone "--help" or "--version" is
 * answered on standard output with status 0; otherwise the main routine runs inside frame.run,
 * whose result becomes the status. The argc/argv form only supplies the real system's seam and
 * hands over to the form that takes one.
 */
#include "app/program.h"

#include "frame/frame.h"
#include "host/files.h"
#include "host/process.h"
#include "host/seam_posix.h"
#include "textio/channels.h"

#ifndef GT_VERSION
#define GT_VERSION "0.0.0"
#endif

namespace app {

namespace {

constexpr std::string_view kPackage = "glyphtangle-tools";
constexpr std::string_view kVersion = GT_VERSION;
constexpr std::string_view kLicence =
    "Copyright (C) 2026 the Glyphtangle tools authors.\n"
    "License: MIT. This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

void print(host::Process& process, std::string_view text) {
  for (char byte : text) process.write_standard_output(static_cast<std::uint8_t>(byte));
}

}  // namespace

std::string version_text(const ProgramInfo& program) {
  std::string text(program.name);
  text += " (";
  text += kPackage;
  text += ") ";
  text += kVersion;
  text += '\n';
  return text;
}

int run_program(host::Seam& seam, std::vector<std::string> arguments, const ProgramInfo& program) {
  // Passed without std::move because the test below still reads the arguments.
  host::Process process(seam, arguments);
  // The two options of every command line tool come before anything that could touch a file.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    if (arguments[0] == "--help") {
      print(process, program.help);
    } else {
      print(process, version_text(program));
      print(process, kLicence);
    }
    return 0;
  }
  // The channels are built from both files and frame, so they come last and are destroyed first.
  host::Files files(seam);
  frame::Frame frame(process, program.module_name);
  textio::Channels channels(files, frame);
  return frame.run([&] { program.main_routine(channels, frame); });
}

int run_program(int argc, char** argv, const ProgramInfo& program) {
  host::PosixSeam seam;
  // Skips the program's own name; with argc 0 there is none, and the range is empty.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return run_program(seam, std::move(arguments), program);
}

}  // namespace app
