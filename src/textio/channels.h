// Channels: numbered connections between the program and its open files, opened for input or
// for output. Output reaches the host in 512-byte blocks (1 byte on a character device); every
// failure is a fatal error of the frame.
#ifndef TEXTIO_CHANNELS_H_
#define TEXTIO_CHANNELS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host_failure.h"
#include "host/files.h"
#include "textio/path_rules.h"

namespace frame {
class Frame;
}

namespace textio {

enum class Mode { kInput, kOutput };

// What InputChannel::take() returns once the channel has met the end of its data.
inline constexpr int kEndOfData = -1;

struct Channel;
class Channels;

// A channel's buffer: output not yet handed to the host, or input taken from the host and not yet
// delivered. The data of a file ends at its first byte 1Ah, so an input block that holds one is
// cut there. Output fills the buffer from its start; input blocks come in behind room for the
// undelivered rest of the block before, so that a field running on into the next block still
// lies in one piece (InputChannel::extend).
struct ChannelBuffer {
  static constexpr std::size_t kDiskBytes = 512;
  static constexpr std::size_t kRestBytes = 512;
  // Readable bytes past the last one (InputChannel::kReadablePast).
  static constexpr std::size_t kSlackBytes = 64;
  std::array<std::uint8_t, kRestBytes + kDiskBytes + kSlackBytes> bytes{};
  std::size_t capacity = kDiskBytes;  // 1 on a character device
  std::size_t count = 0;              // where the bytes in the buffer end
  std::size_t position = 0;           // input: the next byte to deliver
  bool cut_at_end_byte = false;       // input: the data ends where the buffer ends
  bool at_end_of_data = false;
  // input: delivered bytes kept at hand (InputChannel::hold), in the buffer or, once it has been
  // refilled or when they were never in it, in `held_copy`.
  std::string_view held;
  std::string held_copy;
};

// The input side of an open channel, as the field reader sees it. Valid while the channel stays
// open.
class InputChannel {
 public:
  // The next byte of the file (0 to 255), or kEndOfData at the end of the file or at its first
  // byte 1Ah, and from then on until the close. A failed host read is a fatal error.
  int take() {
    if (buffer_.position < buffer_.count) return buffer_.bytes[buffer_.position++];
    return take_after_buffer();
  }
  // Leaves the byte that take() last delivered unread, so that the next take() delivers it again.
  // At most one byte is put back between two takes; after kEndOfData it does nothing.
  void put_back() {
    if (!buffer_.at_end_of_data && buffer_.position > 0) --buffer_.position;
  }
  // How many bytes past those that available() shows may be read, when it shows any: they mean
  // nothing, but a scan may look at many bytes at once wherever the bytes at hand end. A reader
  // that looks further past them than it may asks for more here.
  static constexpr std::size_t kReadablePast = ChannelBuffer::kSlackBytes;

  // The bytes that are delivered next, as far as they are at hand without asking the host again
  // (an empty buffer is filled first); empty at the end of data. skip() delivers them in bulk.
  // When not empty, kReadablePast more past them may be read.
  std::string_view available() {
    if (buffer_.position < buffer_.count) {
      return std::string_view(
          reinterpret_cast<const char*>(buffer_.bytes.data()) + buffer_.position,
          buffer_.count - buffer_.position);
    }
    return available_after_buffer();
  }
  void skip(std::size_t bytes) { buffer_.position += bytes; }

  // When a field runs on past the bytes at hand: takes the next block from the host and puts it
  // right behind them, so that available() then shows them and the block in one piece. The host
  // is asked just when a byte-by-byte read of the field would ask it. False when that cannot be
  // done (the end of the data has come, a device, or more bytes at hand than the room for them),
  // and when the host had no more bytes to give; available() then shows the bytes it showed.
  bool extend();

  // Keeps `bytes` (delivered bytes, such as a field's value) at hand while further bytes are
  // taken, until the next hold: they are copied only when a refill of the buffer would overwrite
  // them, or at once when they do not lie in the buffer. held() gives them wherever they are.
  void hold(std::string_view bytes) {
    const auto* const begin = reinterpret_cast<const char*>(buffer_.bytes.data());
    const std::less_equal<const char*> at_or_before;
    if (at_or_before(begin, bytes.data()) &&
        at_or_before(bytes.data() + bytes.size(), begin + buffer_.count)) {
      buffer_.held = bytes;
    } else {
      hold_copy(bytes);
    }
  }
  std::string_view held() const { return buffer_.held; }

  // Ends the run with the fatal error `number` of what was read, told to the operator as the
  // file's path, the reading context where one is set (Channels::set_reading_context) and
  // `reason`: "player.dat: entry 3 of 5: the file ends too soon". When what has been read holds
  // an LF and no CR, its line ends come first: "cfg.txt: its line ends are LF, not CR LF (field
  // 2 of 7: the file ends too soon)".
  [[noreturn]] void fail(frame::ErrorNumber number, std::string_view reason);

 private:
  friend class Channels;
  InputChannel(Channels& channels, Channel& channel, ChannelBuffer& buffer)
      : channels_(channels), channel_(channel), buffer_(buffer) {}
  int take_after_buffer();
  std::string_view available_after_buffer();
  void hold_copy(std::string_view bytes);

  Channels& channels_;
  Channel& channel_;
  ChannelBuffer& buffer_;
};

class DryRun;

class Channels {
 public:
  // Registers close_all_channels as an end-of-run step of the frame. With `dry_run`, the
  // channels of a dry run (dry_run.h): every open for output judges its file as check_output
  // does, failing as the open would, and opens nothing; its lines go nowhere, and the file goes
  // into *dry_run as its close keeps it. A file that such an output would create reads as the
  // empty file it would be. Everything else is as in a run.
  Channels(host::Files& files, frame::Frame& frame, DryRun* dry_run = nullptr);
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  void open_channel(std::string_view path, int number, Mode mode);
  // Opens `path` for input as open_channel does, for a file whose fields name the files that the
  // run writes (a configuration): run as root, the host must trust the file itself too. The
  // operator is told of a failure by `given`, the path as they typed it, where it is not empty.
  void open_configuration_channel(std::string_view path, int number, std::string_view given = {});
  // Opens a native path (host/files.h: as the operator types it, not shaped by the path rules),
  // for input or for output as open_channel does; its failures are those of open_channel. A file
  // opened for output is replaced only by its channel's close: close_all_channels discards it,
  // so that a run that fails while it is open leaves the old file.
  void open_native_channel(std::string_view native_path, int number, Mode mode);
  // Opens a new file at a native path for output, never one that exists: false, with nothing
  // opened, when the name is taken. The close puts the file and its name on disk; a file that
  // fails before its close, or that close_all_channels meets, is removed.
  bool open_new_native_channel(std::string_view native_path, int number);
  // Judges `path` as opening it for output would, and opens nothing (host::Files::check_output):
  // a path that must not be followed, run as root or beside a sticky directory, is the fatal
  // error that the open would end the run with, told the same way, so that a run can refuse it
  // before it writes its first file. Every other failure is left to the open, which meets it in
  // its turn.
  void refuse_untrusted_output(std::string_view path);
  void refuse_untrusted_native_output(std::string_view native_path);

  // Which file a path leads to (host::Files::key_of), after the path rules for `path`; nothing
  // where the rules or the host cannot tell. Never a failure.
  std::optional<host::FileKey> key_of(std::string_view path);
  std::optional<host::FileKey> key_of_native(std::string_view native_path);

  // Copies the bytes of the input channel `from` that have not been delivered, to the end of
  // its file or `most` bytes, 1Ah bytes included, to the output channel `to`, in large blocks.
  // Returns the last byte copied, kEndOfData when none was.
  int copy_channel(int from, int to, std::uint64_t most = UINT64_MAX);
  // Closes channel `number` keeping nothing of what was written: a replaced file stays as it was,
  // a new file is removed.
  void discard_channel(int number);
  // Removes the file at a native path; failures are those of a close.
  void remove_native_file(std::string_view native_path);
  void write_string_line(int number, std::string_view text);
  void close_channel(int number);
  // Closes every open channel as close_channel does, but discards those at native paths opened
  // for output (the end of a run: where they are still open, the run failed in their writing).
  void close_all_channels();

  // The identity of the file open on channel `number` as it stands now.
  host::FileIdentity identify(int number);

  // Guards the output channel `number`: its file takes what is written only while it is still
  // `expected`, the file as it was read. Set it before the first line is written.
  void require_unchanged(int number, const host::FileIdentity& expected);

  // Closes channel `number` like close_channel. False when it is guarded and someone else has
  // changed its file since it was read: then nothing written reached the file, which stays as
  // they left it. close_channel ends such a run with 70 "Permission denied".
  bool close_channel_unless_changed(int number);

  // As close_channel_unless_changed, where the file is replaced by a swap: the look at the old
  // file for a writer that opened it as it was swapped out waits for settle_replacements, which
  // watches every file so closed through one pause. False when the file had changed before.
  bool close_channel_for_settling(int number);
  // The pause and the look: true when every file closed for settling since the last stands;
  // false when another program wrote one as it was swapped out, and then every such file is as
  // it was before its close (host::Files::settle_replacements). A failure is fatal.
  bool settle_replacements();
  // Every file closed for settling since the last goes back as it was, at once.
  void put_back_replacements();

  // The open input channel `number`, for the field reader: 52 "Bad file name or number" when it
  // is not open, 62 "Input past end of file" when it is open for output.
  InputChannel input(int number);

  // Says what is being read from the open channel `number`, until it closes, for the operator
  // when a read fails ("entry 3 of 5"): `context` is asked only then, so that it may read a
  // counter that the reading loop keeps anyway, and costs nothing while all goes well.
  void set_reading_context(int number, std::function<std::string()> context);

  frame::Frame& frame() { return frame_; }
  // The dry run's record, where these are a dry run's channels; null otherwise.
  DryRun* dry_run() const { return dry_run_; }

 private:
  friend class InputChannel;
  static constexpr int kChannelNumbers = 256;

  Channel* find(int number) const;
  // Takes the next input block from the host, behind the bytes not yet delivered.
  void fill(Channel& channel);
  void put(Channel& channel, std::uint8_t byte);
  void put(Channel& channel, std::string_view text);
  void flush(Channel& channel);
  void hand_over(Channel& channel, const std::uint8_t* data, std::size_t size);
  [[noreturn]] void drop_and_fail(Channel& channel, const host::HostFailure& failure);
  // The close of close_channel_unless_changed, or with `settle_later` close_channel_for_settling.
  bool close_guarded(int number, bool settle_later);
  // The host path that the path rules make of `path`, or the error number of their refusal.
  HostPath host_path_of(std::string_view path);
  // What open_channel and open_configuration_channel do.
  void open(std::string_view path, std::string_view given, int number, Mode mode,
            bool configuration);
  void open_on_host(const frame::FailedFile& file, Mode mode, bool configuration,
                    host::Handle* handle);
  // The checks of an open channel number, before the host is asked.
  void check_free(int number);
  // Enters the file open as `handle` as channel `number`.
  void enter(host::Handle handle, const frame::FailedFile& file, int number, Mode mode);
  // A dry run's output on channel `number`, once the host's check has judged it as the open
  // would: entered unopened and added to the dry run, as created where `key` says the file is
  // not there or `new_file` says it can only be made.
  void enter_judged_output(const frame::FailedFile& file, int number,
                           const std::optional<host::FileKey>& key, bool new_file = false);
  // A dry run's input of a file that one of its outputs would create: entered unopened, empty.
  // False where `key` is no such file.
  bool enter_would_be_created(const std::optional<host::FileKey>& key,
                              const frame::FailedFile& file, int number);
  // Reads from the file of `channel` as files_.read does; a channel that opened nothing reads
  // an empty file.
  host::HostFailure read_host(Channel& channel, std::uint8_t* buffer, std::size_t size,
                              std::size_t* got);
  // The fatal error of a refused host operation on `file`, told as the host's failure says it.
  [[noreturn]] void fail(frame::HostStep step, const host::HostFailure& failure,
                         bool character_device, const frame::FailedFile& file);
  // The fatal error `number` of a path that cannot be opened, before the host is asked, and why
  // (`reason`, or what the number says of a path).
  [[noreturn]] void refuse_path(frame::ErrorNumber number, std::string_view given,
                                std::string_view reason = {});

  host::Files& files_;
  frame::Frame& frame_;
  DryRun* dry_run_;
  // A dry run's outputs that would create their files, for the inputs that would read them.
  std::vector<host::FileKey> would_be_created_;
  std::array<std::unique_ptr<Channel>, kChannelNumbers> table_;
  // What the path rules made of each path so far.
  std::map<std::string, HostPath, std::less<>> host_paths_;
};

}  // namespace textio

#endif  // TEXTIO_CHANNELS_H_
