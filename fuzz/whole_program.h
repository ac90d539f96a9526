// A whole program over the in-memory system with fuzzed game files and a fuzzed failing or
// crashing call: it must end normally or with its fatal report, leaving each file as the crash
// model allows, old or new. Any other outcome aborts, for the fuzzer to report.
//
// The input: byte 0 is the call that fails or crashes (0: none); byte 1 says how: bits 0-2 the
// errno, bit 3 every call after it fails too, bit 4 a crash instead of a failure, bits 5-6 the
// kind of crash, bit 7 the run with the program's options that write beyond the game's files
// (their files in the game directory too, so that they are held to old or new as well). The rest
// holds the contents of the files in the order named, separated by the byte 1Eh; a file with no
// part is missing.
#ifndef FUZZ_WHOLE_PROGRAM_H_
#define FUZZ_WHOLE_PROGRAM_H_

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_program.h"
#include "support/game_directory.h"
#include "support/old_or_new.h"

namespace fuzzing {

inline constexpr char kFileSeparator = '\x1E';
// ENOENT is left out: made to fail any call it says that an existing file is missing, which the
// host services then create anew, as they should.
inline constexpr int kErrors[] = {EIO, ENOSPC, EACCES, EBUSY, ENFILE, EMFILE, EPERM, EROFS};
inline constexpr host::CrashKind kCrashKinds[] = {
    host::CrashKind::kPowerLoss, host::CrashKind::kNamesKept, host::CrashKind::kProcessKill,
    host::CrashKind::kPowerLoss};

[[noreturn]] inline void fault(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// A normal end is silent, and so is a refusal (an output over a file of the run, which a fuzzed
// configuration may name); a fatal end shows the report with the program's module name.
inline void check_ending(const testing_support::ProgramRun& run, const app::ProgramInfo& program) {
  if (run.status == 0 || run.status == frame::kRefusedStatus) {
    if (!run.output.empty()) fault("a normal end wrote " + run.output);
    return;
  }
  const std::string module = " in module " + std::string(program.module_name) + " at address ";
  if (run.status < 0 || run.status > 255 || !run.output.starts_with("\r\n") ||
      !run.output.ends_with("\r\n") || run.output.find(module) == std::string::npos) {
    fault("status " + std::to_string(run.status) + " with the output " + run.output);
  }
}

// The dry run of the same files changes nothing and ends as the whole run did, with its report,
// but where the whole run met what only writing meets (a device that refuses bytes). Its line on
// standard error is not compared: a path that runs through a file the run itself makes first
// is told as the file system had it before.
inline void check_dry_run(const std::vector<host::SeamRecord>& whole_run,
                          const testing_support::ProgramRun& reference,
                          const testing_support::DirectoryFiles& files,
                          const app::ProgramInfo& program, std::vector<std::string> arguments) {
  for (const host::SeamRecord& call : whole_run) {
    const bool writing = call.call == host::SeamCall::kWrite ||
                         call.call == host::SeamCall::kWriteAt ||
                         call.call == host::SeamCall::kReserve ||
                         call.call == host::SeamCall::kFsync || call.call == host::SeamCall::kClose;
    if (writing && call.error != 0) return;
  }
  testing_support::GameDirectory game(files);
  arguments.insert(arguments.begin(), "--dry-run");
  const testing_support::ProgramRun run = game.run(program, arguments);
  if (!game.seam.mutations().empty() || game.files() != files) fault("a dry run changed a file");
  if (run.status != reference.status) {
    fault("a dry run ended with " + std::to_string(run.status) + ", the run with " +
          std::to_string(reference.status));
  }
  if (run.status != 0 && run.output != reference.output) {
    fault("a dry run reported " + run.output + ", the run " + reference.output);
  }
}

inline int run_fuzzed_program(const std::uint8_t* data, std::size_t size,
                              const app::ProgramInfo& program,
                              const std::vector<std::string>& options,
                              std::vector<std::string> arguments,
                              const std::vector<std::string>& names,
                              bool roster_after_high_scores) {
  if (size < 2) return 0;
  const std::size_t call = data[0];
  const unsigned how = data[1];
  if ((how & 0x80u) != 0) arguments.insert(arguments.begin(), options.begin(), options.end());
  testing_support::DirectoryFiles before;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::size_t start = 0;
  for (const std::string& name : names) {
    if (start > rest.size()) break;
    std::size_t end = rest.find(kFileSeparator, start);
    if (end == std::string_view::npos) end = rest.size();
    before[name] = std::string(rest.substr(start, end - start));
    start = end + 1;
  }

  // The whole run, and the directory after each step that completes a file (a close, a
  // rename): a file that the run writes twice may be found as either version.
  testing_support::GameDirectory whole(before);
  std::vector<testing_support::DirectoryFiles> versions;
  whole.seam.add_failure_rule([&](const host::SeamRecord&) {
    const std::vector<host::SeamRecord>& done = whole.seam.records();
    if (!done.empty() && done.back().error == 0 &&
        (done.back().call == host::SeamCall::kClose ||
         done.back().call == host::SeamCall::kRename)) {
      versions.push_back(whole.files_without_temporaries());
    }
    return 0;
  });
  const testing_support::ProgramRun reference = whole.run(program, arguments);
  check_ending(reference, program);
  const testing_support::DirectoryFiles after = whole.files();
  versions.push_back(whole.files_without_temporaries());
  check_dry_run(whole.seam.records(), reference, before, program, arguments);
  if (call == 0) return 0;

  testing_support::GameDirectory game(before);
  const bool crash = (how & 0x10u) != 0;
  if (crash) {
    game.seam.crash_at_call(call, kCrashKinds[(how >> 5) & 3u]);
  } else {
    game.seam.fail_nth_call(call, kErrors[how & 7u], (how & 0x08u) != 0);
  }
  const testing_support::ProgramRun run = game.run(program, arguments);
  if (crash) game.seam.restart();
  const bool stopped = game.seam.records().size() >= call;
  if (!stopped && (run.status != reference.status || game.files() != after)) {
    fault("a run that was never stopped differs from the whole run");
  }
  if (!crash && run.status == 0 && game.files_without_temporaries() != after) {
    fault("a run that got past its failure left other files than the whole run");
  }
  const std::string wrong = testing_support::old_or_new_fault(
      before, versions, game.files_without_temporaries(), roster_after_high_scores);
  if (!wrong.empty()) fault(wrong);
  return 0;
}

}  // namespace fuzzing

#endif  // FUZZ_WHOLE_PROGRAM_H_
