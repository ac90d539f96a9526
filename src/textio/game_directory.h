// The game directory, the working directory, as a run starts in it: root that stays root there
// relies on it only when no one else can write it, and our runs go one at a time in it: each
// program holds the directory's lock for its whole run, and a run that finds it held waits a
// while for the other to end. The game takes no lock, so a run beside the game is as it was.
#ifndef TEXTIO_GAME_DIRECTORY_H_
#define TEXTIO_GAME_DIRECTORY_H_

namespace frame {
class Frame;
}
namespace host {
class Files;
}

namespace textio {

// The longest that a run waits for another, in all its pauses together: far longer than a whole
// run takes, short enough that a run held up for good fails while its schedule still notices.
inline constexpr int kDirectoryLockWaitMilliseconds = 10'000;
// The first pause; each further one is twice the one before, up to the longest.
inline constexpr int kFirstDirectoryLockPauseMilliseconds = 10;
inline constexpr int kLongestDirectoryLockPauseMilliseconds = 1'000;

// Run as root: the fatal error 70 "Permission denied" when the working directory belongs to
// another user or can be written by group or others, before any file is read.
void trust_game_directory(host::Files& files, frame::Frame& frame);

// Takes the lock of the working directory for the rest of the run through `files`, trying again
// after each pause while another run holds it. Still held once the pauses add up to
// kDirectoryLockWaitMilliseconds: the fatal error 70 "Permission denied", as for a file that
// another program holds. Any other failure is the fatal error of a refused open for input.
void lock_game_directory(host::Files& files, frame::Frame& frame);

}  // namespace textio

#endif  // TEXTIO_GAME_DIRECTORY_H_
