// A program run over the in-memory host: a fresh fake system, its host services, a frame and a
// channel table, so that a test can run a main routine and look at what it did.
#ifndef SUPPORT_FAKE_PROGRAM_H_
#define SUPPORT_FAKE_PROGRAM_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fake/fake_seam.h"
#include "frame/error_number.h"
#include "frame/frame.h"
#include "host/posix/files_posix.h"
#include "host/process.h"
#include "textio/channels.h"

namespace testing_support {

// The game directory C:\GAME, /game on the fake, as the working directory; standard input and
// output are no terminals.
inline constexpr const char* kGamePath = "/game";
inline void set_up_game_directory(host::FakeSeam& fake) {
  fake.add_directory(kGamePath);
  fake.set_working_directory(kGamePath);
  fake.set_terminal(0, false);
  fake.set_terminal(1, false);
}

struct FakeProgram {
  // The game directory C:\GAME is the working directory.
  explicit FakeProgram(std::vector<std::string> arguments = {},
                       std::string_view module_name = "TEST    ")
      : seam(make_game_directory()),
        files(*seam),
        process(*seam, std::move(arguments)),
        frame(process, module_name),
        channels(files, frame) {}

  // Runs `main_routine` inside the frame; the result is the exit status, the error number of a
  // fatal error or 0.
  frame::ErrorNumber run(const std::function<void()>& main_routine) {
    return static_cast<frame::ErrorNumber>(frame.run(main_routine));
  }

  std::string file(const std::string& name) const {
    return seam->contents("/game/" + name).value_or("<missing>");
  }

  static std::unique_ptr<host::FakeSeam> make_game_directory() {
    auto fake = std::make_unique<host::FakeSeam>();
    set_up_game_directory(*fake);
    return fake;
  }

  std::unique_ptr<host::FakeSeam> seam;
  host::PosixFiles files;
  host::Process process;
  frame::Frame frame;
  textio::Channels channels;
};

}  // namespace testing_support

#endif  // SUPPORT_FAKE_PROGRAM_H_
