/*
 * Keeps the table of numbered channels and moves their bytes between buffers and the host's files.
 * Opening turns a path into a host path, refuses what cannot be opened, and enters a Channel under
 * its number. Output passes through put, flush and hand_over; input comes through fill into the
 * buffer that InputChannel reads. A dry run takes the same calls, but its outputs open nothing on
 * the host. Errors that end the run go through frame_.fatal, and the code after such a call relies
 * on it not returning.
 */
#include "textio/channels.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "frame/frame.h"
#include "host/ascii.h"
#include "textio/dry_run.h"
#include "textio/path_rules.h"

namespace textio {

namespace {

using frame::ErrorNumber;
using frame::FailedFile;
using frame::HandleKind;
using frame::HostStep;
using host::HostError;

// With room for one byte, a device's output is handed over byte by byte, and fill asks it for no
// more than one byte.
constexpr std::size_t kDeviceBufferBytes = 1;
// In fill this byte ends the data, wherever it stands in a block; in output to a character device
// it is left out.
constexpr std::uint8_t kEndOfFileByte = 0x1A;
constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kNoConfiguration = "no configuration file given";

// Why a relative path has nowhere to start: the drive that it names is not one of the host's, or
// the host finds no working directory on it any more.
std::string no_starting_point(std::string_view path, char current_drive) {
  // Letters are compared without case: with C as the current drive, "d:X" gives "there is no drive
  // D:", while "c:X" or "X" gives the lost working directory.
  if (path.size() >= 2 && path[1] == ':' &&
      host::upper_case(path[0]) != host::upper_case(current_drive)) {
    return std::string("there is no drive ") + host::upper_case(path[0]) + ":";
  }
  return "the working directory no longer exists";
}

}  // namespace

// One open channel.
struct Channel {
  Mode mode = Mode::kInput;
  host::Handle handle = 0;
  std::string given;  // the path as the operator is told of it
  std::string host_path;
  FailedFile file() const { return FailedFile{given, host_path}; }
  std::function<std::string()> reading_context;
  bool character_device = false;
  // A file at a native path written for the host's own programs: kept only when its writer
  // closes it, never by the end of a run that failed before.
  bool kept_only_when_closed = false;
  // input: whether what has been read holds a CR and an LF, for the operator when a read fails on
  // a file of LF line ends. Once a CR is seen, no block is looked at again.
  bool read_carriage_return = false;
  bool read_line_feed = false;
  // Set for an output that is no character device: the first flush must send a write of size 0
  // before the data.
  bool cut_pending = false;
  // The guard of require_unchanged refused the first write: output goes nowhere from then on.
  bool file_changed = false;
  // A dry run's channel, which opened nothing on the host: an output whose bytes go nowhere,
  // its entry in the dry run's list, or the input of a file that the run would create.
  bool unopened = false;
  std::size_t dry_entry = 0;
  ChannelBuffer buffer;
  int number = 0;
};

Channels::Channels(host::Files& files, frame::Frame& frame, DryRun* dry_run)
    : files_(files), frame_(frame), dry_run_(dry_run) {
  // The step holds `this`, so this object must still exist when the frame runs its end steps.
  frame_.register_end_step([this] { close_all_channels(); });
}

Channels::~Channels() {
  // Normally the frame's end of run has closed everything; whatever is left was never meant to
  // be kept, so a replaced file keeps its old contents.
  for (auto& channel : table_) {
    if (channel && !channel->unopened) files_.abandon(channel->handle);
  }
}

Channel* Channels::find(int number) const {
  // Place 0 is never used: valid numbers run from 1 to kChannelNumbers - 1. A number out of that
  // range and a number that is not open both give null; check_free tells the two apart.
  if (number <= 0 || number >= kChannelNumbers) return nullptr;
  return table_[static_cast<std::size_t>(number)].get();
}

void Channels::open_channel(std::string_view path, int number, Mode mode) {
  open(path, path, number, mode, false);
}

void Channels::open_configuration_channel(std::string_view path, int number,
                                          std::string_view given) {
  open(path, given.empty() ? path : given, number, Mode::kInput, true);
}

// Gives the host path or the error that refuses it. Refusals by make_host_path are kept in
// host_paths_ like successes, so one path gets one answer for the whole run.
HostPath Channels::host_path_of(std::string_view path) {
  if (path.empty()) return HostPath{{}, ErrorNumber::kBadFileNameOrNumber};
  if (names_reserved_device(path)) return HostPath{{}, ErrorNumber::kDeviceUnavailable};
  // The rules make of a path what they made of it before: the working directory stays.
  const auto made = host_paths_.find(path);
  if (made != host_paths_.end()) return made->second;
  const StartingPoint start{files_.current_drive(),
                            [this](char drive) { return files_.current_directory(drive); }};
  return host_paths_.emplace(std::string(path), make_host_path(path, start)).first->second;
}

// The order of the checks decides which error the operator sees: an empty path, then one that the
// rules refuse, then a bad or taken number, and only then a reserved device.
void Channels::open(std::string_view path, std::string_view given, int number, Mode mode,
                    bool configuration) {
  if (path.empty()) {
    // Only an empty command tail, no argument or blanks alone, gives no configuration path.
    if (configuration) {
      frame_.fatal_pointing_to_help(ErrorNumber::kBadFileNameOrNumber, kNoConfiguration);
    }
    refuse_path(ErrorNumber::kBadFileNameOrNumber, given);
  }
  const bool reserved_device = names_reserved_device(path);
  HostPath made;
  if (!reserved_device) {
    made = host_path_of(path);
    // Reserved devices have been sorted out above, so this error means that the path had no
    // starting point.
    if (made.error == ErrorNumber::kDeviceUnavailable) {
      refuse_path(made.error, given, no_starting_point(path, files_.current_drive()));
    }
    if (made.error != ErrorNumber::kNone) refuse_path(made.error, given);
  }
  check_free(number);
  if (reserved_device) {
    refuse_path(ErrorNumber::kDeviceUnavailable, given,
                std::string(path.substr(0, 5)) + " names a DOS device, not a file");
  }

  const FailedFile file{given, made.path};
  if (dry_run_ != nullptr) {
    if (mode == Mode::kOutput) {
      const host::HostFailure check = files_.check_output(made.path);
      if (check != HostError::kNone) fail(HostStep::kOpenForOutput, check, false, file);
      enter_judged_output(file, number, files_.key_of(made.path));
      return;
    }
    // Any other input is opened and read for real, even in a dry run.
    if (enter_would_be_created(files_.key_of(made.path), file, number)) return;
  }
  host::Handle handle = 0;
  open_on_host(file, mode, configuration, &handle);
  enter(handle, file, number, mode);
}

// Called before a handle is opened, so that a refused number leaves nothing to give back to the
// host.
void Channels::check_free(int number) {
  if (number <= 0 || number >= kChannelNumbers) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  if (find(number) != nullptr) frame_.fatal(ErrorNumber::kFileAlreadyOpen);
}

// Opens a path taken as the host spells it: the rules for DOS paths and the cache of host paths
// are not used, and both names in messages are the same.
void Channels::open_native_channel(std::string_view native_path, int number, Mode mode) {
  if (native_path.empty()) refuse_path(ErrorNumber::kBadFileNameOrNumber, native_path);
  check_free(number);
  const FailedFile file{native_path, native_path};
  if (dry_run_ != nullptr) {
    if (mode == Mode::kOutput) {
      const host::HostFailure check = files_.check_native_output(native_path);
      if (check != HostError::kNone) fail(HostStep::kOpenForOutput, check, false, file);
      enter_judged_output(file, number, files_.key_of_native(native_path));
      find(number)->kept_only_when_closed = true;
      return;
    }
    if (enter_would_be_created(files_.key_of_native(native_path), file, number)) return;
  }
  host::Handle handle = 0;
  if (mode == Mode::kInput) {
    const host::HostFailure error = files_.open_native_for_reading(native_path, &handle);
    if (error != HostError::kNone) fail(HostStep::kOpenForInput, error, false, file);
  } else {
    const host::HostFailure error = files_.open_native_for_output(native_path, &handle);
    if (error != HostError::kNone) fail(HostStep::kOpenForOutput, error, false, file);
  }
  enter(handle, file, number, mode);
  if (mode == Mode::kOutput) find(number)->kept_only_when_closed = true;
}

// Ends the run early only when the host calls the output untrusted. A path that the rules refuse,
// or another failure of the check, returns quietly here and is left to the open itself.
void Channels::refuse_untrusted_output(std::string_view path) {
  const HostPath made = host_path_of(path);
  if (made.error != ErrorNumber::kNone) return;
  const host::HostFailure error = files_.check_output(made.path);
  if (error == HostError::kUntrusted)
    fail(HostStep::kOpenForOutput, error, false, {path, made.path});
}

void Channels::refuse_untrusted_native_output(std::string_view native_path) {
  if (native_path.empty()) return;
  const host::HostFailure error = files_.check_native_output(native_path);
  if (error == HostError::kUntrusted) {
    fail(HostStep::kOpenForOutput, error, false, {native_path, native_path});
  }
}

std::optional<host::FileKey> Channels::key_of(std::string_view path) {
  const HostPath made = host_path_of(path);
  if (made.error != ErrorNumber::kNone) return std::nullopt;
  return files_.key_of(made.path);
}

std::optional<host::FileKey> Channels::key_of_native(std::string_view native_path) {
  if (native_path.empty()) return std::nullopt;
  return files_.key_of_native(native_path);
}

// Returns false only when the name is taken, and then `number` is still free, so a caller can try
// another name under it. Other failures end the run.
bool Channels::open_new_native_channel(std::string_view native_path, int number) {
  if (native_path.empty()) refuse_path(ErrorNumber::kBadFileNameOrNumber, native_path);
  check_free(number);
  const FailedFile file{native_path, native_path};
  if (dry_run_ != nullptr) {
    const host::HostFailure check = files_.check_new_native(native_path);
    if (check == HostError::kNameTaken) return false;
    if (check != HostError::kNone) fail(HostStep::kOpenForOutput, check, false, file);
    enter_judged_output(file, number, files_.key_of_native(native_path), true);
    find(number)->kept_only_when_closed = true;
    return true;
  }
  host::Handle handle = 0;
  const host::HostFailure error = files_.create_native(native_path, &handle);
  if (error == HostError::kNameTaken) return false;
  if (error != HostError::kNone) fail(HostStep::kOpenForOutput, error, false, file);
  enter(handle, file, number, Mode::kOutput);
  find(number)->kept_only_when_closed = true;
  return true;
}

void Channels::enter_judged_output(const FailedFile& file, int number,
                                   const std::optional<host::FileKey>& key, bool new_file) {
  // A device has no key; a file not there yet has the name it would be made with.
  const bool created = new_file || (key && !key->new_name.empty());
  // With given A.TXT and host path /x/A.TXT, an existing file gives "replace A.TXT (/x/A.TXT)"; a
  // native path has both names alike and gets no brackets.
  std::string line = created ? "create " : key ? "replace " : "write to ";
  line += file.given;
  if (file.host_path != file.given) {
    line += " (";
    line += file.host_path;
    line += ')';
  }
  auto channel = std::make_unique<Channel>();
  channel->given = file.given;
  channel->host_path = file.host_path;
  channel->mode = Mode::kOutput;
  channel->number = number;
  channel->unopened = true;
  channel->dry_entry = dry_run_->add_output(std::move(line));
  table_[static_cast<std::size_t>(number)] = std::move(channel);
  // Remembered so that a later input of the same file in this dry run is entered as an empty one
  // rather than sought on the host.
  if (created && key) would_be_created_.push_back(*key);
}

bool Channels::enter_would_be_created(const std::optional<host::FileKey>& key,
                                      const FailedFile& file, int number) {
  if (!key || std::find(would_be_created_.begin(), would_be_created_.end(), *key) ==
                  would_be_created_.end()) {
    return false;
  }
  auto channel = std::make_unique<Channel>();
  channel->given = file.given;
  channel->host_path = file.host_path;
  channel->number = number;
  channel->unopened = true;
  table_[static_cast<std::size_t>(number)] = std::move(channel);
  return true;
}

host::HostFailure Channels::read_host(Channel& channel, std::uint8_t* buffer, std::size_t size,
                                      std::size_t* got) {
  if (channel.unopened) {
    *got = 0;
    // Zero bytes without an error is how a read reports the end, so such a channel reads as an
    // empty file.
    return HostError::kNone;
  }
  return files_.read(channel.handle, buffer, size, got);
}

// Takes charge of an open handle. Until the channel stands in table_, nothing else would give the
// handle back, so each way out through an error abandons it first.
void Channels::enter(host::Handle handle, const FailedFile& file, int number, Mode mode) {
  bool character_device = false;
  const host::HostFailure information = files_.device_information(handle, &character_device);
  if (information != HostError::kNone) {
    files_.abandon(handle);
    fail(HostStep::kDeviceInformation, information, false, file);
  }
  if (character_device) {
    if (const host::HostFailure error = files_.set_raw_mode(handle); error != HostError::kNone) {
      files_.abandon(handle);
      fail(HostStep::kRawMode, error, true, file);
    }
  }

  std::unique_ptr<Channel> channel;
  try {
    channel = std::make_unique<Channel>();
    channel->given = file.given;
    channel->host_path = file.host_path;
  } catch (const std::bad_alloc&) {
    files_.abandon(handle);
    frame_.fatal(ErrorNumber::kOutOfMemory);
  }
  channel->mode = mode;
  channel->handle = handle;
  channel->number = number;
  channel->character_device = character_device;
  channel->buffer.capacity = character_device ? kDeviceBufferBytes : ChannelBuffer::kDiskBytes;
  channel->cut_pending = mode == Mode::kOutput && !character_device;
  table_[static_cast<std::size_t>(number)] = std::move(channel);
}

void Channels::open_on_host(const FailedFile& file, Mode mode, bool configuration,
                            host::Handle* handle) {
  const HostStep step = mode == Mode::kInput ? HostStep::kOpenForInput : HostStep::kOpenForOutput;
  host::HostFailure error;
  if (mode == Mode::kOutput) {
    error = files_.open_for_output(file.host_path, handle);
  } else if (configuration) {
    error = files_.open_configuration_for_reading(file.host_path, handle);
  } else {
    error = files_.open_for_reading(file.host_path, handle);
  }
  if (error != HostError::kNone) fail(step, error, false, file);
}

void Channels::fail(HostStep step, const host::HostFailure& failure, bool character_device,
                    const FailedFile& file) {
  const HandleKind device = character_device ? HandleKind::kCharacterDevice : HandleKind::kDisk;
  frame_.fatal(error_for_host_failure(step, failure.error, device),
               host_failure_explanation(step, failure, device, file));
}

void Channels::refuse_path(ErrorNumber number, std::string_view given, std::string_view reason) {
  std::string explanation = "cannot open '";
  explanation += given;
  explanation += "': ";
  if (!reason.empty()) {
    explanation += reason;
    frame_.fatal(number, std::move(explanation));
  }
  switch (number) {
    case ErrorNumber::kBadFileNameOrNumber:
      explanation += "the file name is empty";
      break;
    case ErrorNumber::kBadFileName:
      explanation +=
          "not a DOS path (names of 8 bytes, a dot and 3, none of \"+,:;<=>[]|*? "
          "or control bytes), or longer than 129 bytes with the working directory";
      break;
    case ErrorNumber::kPathNotFound:
      explanation += "no such directory";
      break;
    default:
      explanation += frame::error_message(number);
      break;
  }
  frame_.fatal(number, std::move(explanation));
}

void Channels::write_string_line(int number, std::string_view text) {
  Channel* channel = find(number);
  if (channel == nullptr) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  if (channel->mode != Mode::kOutput) frame_.fatal(ErrorNumber::kBadFileMode);
  put(*channel, text);
  put(*channel, kLineEnd);
  // The one-byte buffer still holds the LF at this point, since put flushes only before it stores
  // the next byte.
  if (channel->character_device) flush(*channel);
}

void Channels::put(Channel& channel, std::string_view text) {
  if (channel.character_device) {
    for (const char byte : text) put(channel, static_cast<std::uint8_t>(byte));
    return;
  }
  // A disk file's bytes go into the buffer a block at a time, full blocks handed over as they
  // fill, as they would byte by byte.
  ChannelBuffer& buffer = channel.buffer;
  while (!text.empty()) {
    // With 10 bytes of room and 25 to put, 10 are copied, the next turn flushes the full buffer,
    // and then the other 15 are copied. A buffer filled exactly stays unflushed until more comes
    // or the channel is flushed.
    if (buffer.count == buffer.capacity) flush(channel);
    const std::size_t taken = std::min(buffer.capacity - buffer.count, text.size());
    std::memcpy(buffer.bytes.data() + buffer.count, text.data(), taken);
    buffer.count += taken;
    text.remove_prefix(taken);
  }
}

void Channels::put(Channel& channel, std::uint8_t byte) {
  if (channel.character_device && byte == kEndOfFileByte) return;
  ChannelBuffer& buffer = channel.buffer;
  if (buffer.count == buffer.capacity) flush(channel);
  buffer.bytes[buffer.count++] = byte;
}

void Channels::flush(Channel& channel) {
  // This comes before the test for an empty buffer, so an output closed without any bytes still
  // sends its write of size 0.
  if (channel.cut_pending) {
    channel.cut_pending = false;
    hand_over(channel, nullptr, 0);
  }
  if (channel.buffer.count == 0) return;
  const std::size_t size = channel.buffer.count;
  // The count is cleared before the write, because a failed write destroys the channel and its
  // buffer with it.
  channel.buffer.count = 0;
  hand_over(channel, channel.buffer.bytes.data(), size);
}

void Channels::hand_over(Channel& channel, const std::uint8_t* data, std::size_t size) {
  // Once the guard has refused a write, later bytes are dropped without a word; the change is told
  // when the channel is closed.
  if (channel.file_changed || channel.unopened) return;
  std::size_t stored = 0;
  const host::HostFailure error = files_.write(channel.handle, data, size, &stored);
  if (error == HostError::kFileChanged) {
    channel.file_changed = true;
    return;
  }
  if (error != HostError::kNone) drop_and_fail(channel, error);
  // Fewer bytes stored than given: the disk had no room for the rest.
  if (stored < size) {
    drop_and_fail(
        channel,
        {HostError::kDiskFull, {}, "the disk took only part of what was written: it is full"});
  }
}

// A failed write: the channel is closed and forgotten before the fatal error, so that the end of
// the run does not meet it again.
void Channels::drop_and_fail(Channel& channel, const host::HostFailure& failure) {
  const bool character_device = channel.character_device;
  // The names are moved out before the channel is destroyed, since the message needs them and
  // `channel` refers to nothing after the reset.
  const std::string given = std::move(channel.given);
  const std::string host_path = std::move(channel.host_path);
  files_.abandon(channel.handle);
  table_[static_cast<std::size_t>(channel.number)].reset();
  fail(HostStep::kWrite, failure, character_device, FailedFile{given, host_path});
}

void Channels::close_channel(int number) {
  const Channel* channel = find(number);
  if (channel == nullptr) return;
  const std::string given = channel->given;
  const std::string host_path = channel->host_path;
  // Here a changed file ends the run; close_channel_unless_changed leaves that decision to its
  // caller.
  if (!close_channel_unless_changed(number)) {
    fail(HostStep::kClose, HostError::kFileChanged, false, FailedFile{given, host_path});
  }
}

bool Channels::close_channel_unless_changed(int number) { return close_guarded(number, false); }

// Closes the channel but leaves its replacement to be settled by a later call of
// settle_replacements or put_back_replacements.
bool Channels::close_channel_for_settling(int number) { return close_guarded(number, true); }

bool Channels::settle_replacements() {
  const host::HostFailure error = files_.settle_replacements(true);
  if (error == HostError::kFileChanged) return false;
  if (error != HostError::kNone) {
    fail(HostStep::kClose, error, false, FailedFile{error.host_file, error.host_file});
  }
  return true;
}

void Channels::put_back_replacements() { files_.settle_replacements(false); }

// Works in a fixed order: flush, let the host close, forget the channel, report. A number that is
// not open counts as closed and gives true; false means only that the file had changed.
bool Channels::close_guarded(int number, bool settle_later) {
  Channel* channel = find(number);
  if (channel == nullptr) return true;
  // The flush can set file_changed, so that flag is read only after it.
  if (channel->mode == Mode::kOutput) flush(*channel);
  const bool character_device = channel->character_device;
  if (channel->unopened) {
    if (channel->mode == Mode::kOutput) dry_run_->keep(channel->dry_entry);
    table_[static_cast<std::size_t>(number)].reset();
    return true;
  }
  // Starts as kFileChanged for the branch that only abandons the handle, so that it ends in
  // `return false` below.
  host::HostFailure error = HostError::kFileChanged;
  if (channel->file_changed) {
    files_.abandon(channel->handle);
  } else if (settle_later) {
    error = files_.close_for_settling(channel->handle);
  } else {
    error = files_.close(channel->handle);
  }
  // Whatever the outcome, the host has let go of the handle: only the channel is left to forget.
  const std::string given = std::move(channel->given);
  const std::string host_path = std::move(channel->host_path);
  table_[static_cast<std::size_t>(number)].reset();
  if (error == HostError::kFileChanged) return false;
  if (error != HostError::kNone) {
    fail(HostStep::kClose, error, character_device, FailedFile{given, host_path});
  }
  return true;
}

host::FileIdentity Channels::identify(int number) {
  Channel* channel = find(number);
  if (channel == nullptr) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  host::FileIdentity identity;
  if (channel->unopened) return identity;  // an empty file, as the dry run would make it
  const host::HostFailure error = files_.identify(channel->handle, &identity);
  if (error != HostError::kNone) {
    fail(HostStep::kRead, error, channel->character_device, channel->file());
  }
  return identity;
}

void Channels::require_unchanged(int number, const host::FileIdentity& expected) {
  Channel* channel = find(number);
  if (channel == nullptr) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  if (channel->mode != Mode::kOutput) frame_.fatal(ErrorNumber::kBadFileMode);
  if (channel->unopened) return;
  if (files_.require_unchanged(channel->handle, expected) != HostError::kNone) {
    frame_.fatal(ErrorNumber::kDeviceIoError);
  }
}

// Copies up to `most` bytes from where the source stands, behind what the target was given before,
// and returns the last byte copied, or kEndOfData when there was none.
int Channels::copy_channel(int from, int to, std::uint64_t most) {
  Channel* source = find(from);
  Channel* target = find(to);
  if (source == nullptr || target == nullptr) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  if (source->mode != Mode::kInput || target->mode != Mode::kOutput) {
    frame_.fatal(ErrorNumber::kBadFileMode);
  }
  // Bytes already put into the target's buffer must reach the host first, for the copy goes past
  // that buffer.
  flush(*target);
  int last = kEndOfData;
  const auto copy = [&](const std::uint8_t* data, std::size_t size) {
    hand_over(*target, data, size);
    if (size > 0) last = data[size - 1];
    // Both uses ask for no more than `most`, so the unsigned subtraction does not wrap.
    most -= size;
  };
  ChannelBuffer& buffer = source->buffer;
  // The reads below start after what fill has already taken from the host, so the unread part of
  // the buffer is copied first.
  if (buffer.position < buffer.count) {
    const std::size_t size =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.count - buffer.position, most));
    copy(buffer.bytes.data() + buffer.position, size);
    buffer.position += size;
  }
  // A block as large as the host's read-ahead: a copy costs a few calls for each 64 KiB.
  constexpr std::size_t kCopyBlockBytes = 64 * 1024;
  const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kCopyBlockBytes]);
  while (most > 0) {
    std::size_t got = 0;
    // With `most` at 100000, nothing buffered and full reads, the blocks are 65536 and then 34464
    // bytes.
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlockBytes, most));
    const host::HostFailure error = read_host(*source, block.get(), wanted, &got);
    if (error != HostError::kNone) {
      fail(HostStep::kRead, error, source->character_device, source->file());
    }
    if (got == 0) break;
    copy(block.get(), got);
  }
  // Set even when `most` stopped the copy, so InputChannel reads no further block from the source.
  buffer.at_end_of_data = true;
  return last;
}

// Nothing is flushed: bytes still in the buffer go with the channel. An unopened input has neither
// a handle nor an entry to give up.
void Channels::discard_channel(int number) {
  Channel* channel = find(number);
  if (channel == nullptr) return;
  if (!channel->unopened) {
    files_.abandon(channel->handle);
  } else if (channel->mode == Mode::kOutput) {
    dry_run_->drop(channel->dry_entry);
  }
  table_[static_cast<std::size_t>(number)].reset();
}

void Channels::remove_native_file(std::string_view native_path) {
  // What a dry run would remove, it never made.
  if (dry_run_ != nullptr) return;
  const host::HostFailure error = files_.remove_native(native_path);
  if (error != HostError::kNone) {
    fail(HostStep::kRemove, error, false, FailedFile{native_path, native_path});
  }
}

void Channels::close_all_channels() {
  for (int number = 1; number < kChannelNumbers; ++number) {
    const Channel* channel = find(number);
    if (channel == nullptr) continue;
    if (channel->kept_only_when_closed) {
      discard_channel(number);
    } else {
      // A failure in here ends the run after the place has been emptied, so closing all channels
      // again would not meet this channel twice.
      close_channel(number);
    }
  }
}

// The function is kept and called only when InputChannel::fail builds its message, so whatever it
// refers to must live as long as the channel keeps it.
void Channels::set_reading_context(int number, std::function<std::string()> context) {
  Channel* channel = find(number);
  if (channel == nullptr) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  channel->reading_context = std::move(context);
}

void InputChannel::fail(ErrorNumber number, std::string_view reason) {
  std::string detail;
  if (channel_.reading_context) {
    detail = channel_.reading_context();
    detail += ": ";
  }
  detail += reason;
  std::string explanation = channel_.given;
  explanation += ": ";
  // A file of the host's own line ends reads as one long field: its fields are never where they
  // should be, and that is what the operator must mend.
  if (channel_.read_line_feed && !channel_.read_carriage_return) {
    explanation += "its line ends are LF, not CR LF (";
    explanation += detail;
    explanation += ')';
  } else {
    explanation += detail;
  }
  channels_.frame_.fatal(number, std::move(explanation));
}

InputChannel Channels::input(int number) {
  Channel* channel = find(number);
  if (channel == nullptr) frame_.fatal(ErrorNumber::kBadFileNameOrNumber);
  // Reading from an output channel is told as input past the end of the file, unlike the
  // kBadFileMode for writing to an input.
  if (channel->mode != Mode::kInput) frame_.fatal(ErrorNumber::kInputPastEndOfFile);
  return InputChannel(*this, *channel, channel->buffer);
}

// Reads the next block behind kRestBytes of spare room and moves the unread rest up against it, so
// that the rest and the new bytes lie in one piece. Views into the buffer taken before the call no
// longer hold.
void Channels::fill(Channel& channel) {
  ChannelBuffer& buffer = channel.buffer;
  // `held` may point into the buffer, which is about to be overwritten; it is copied once, and
  // left alone when it already points at the copy.
  if (!buffer.held.empty() && buffer.held.data() != buffer.held_copy.data()) {
    buffer.held_copy.assign(buffer.held);
    buffer.held = buffer.held_copy;
  }
  std::uint8_t* const block = buffer.bytes.data() + ChannelBuffer::kRestBytes;
  const std::size_t rest = buffer.count - buffer.position;
  // An unread rest of 3 bytes lands just before the block, with position at kRestBytes - 3.
  // memmove is needed because the two places may overlap. The rest must not exceed kRestBytes,
  // which extend checks.
  std::memmove(block - rest, buffer.bytes.data() + buffer.position, rest);
  buffer.position = ChannelBuffer::kRestBytes - rest;
  buffer.count = ChannelBuffer::kRestBytes;
  std::size_t got = 0;
  const host::HostFailure error = read_host(channel, block, buffer.capacity, &got);
  if (error != HostError::kNone) {
    fail(HostStep::kRead, error, channel.character_device, channel.file());
  }
  buffer.count += got;
  // Only the new bytes are searched, since the rest came through this search before. The count
  // then ends just before the byte 1Ah, and what follows it in the block is dropped.
  if (const void* end_byte = std::memchr(block, kEndOfFileByte, got)) {
    buffer.count =
        static_cast<std::size_t>(static_cast<const std::uint8_t*>(end_byte) - buffer.bytes.data());
    buffer.cut_at_end_byte = true;
  }
  if (!channel.read_carriage_return) {
    const std::size_t data = buffer.count - ChannelBuffer::kRestBytes;
    channel.read_carriage_return = std::memchr(block, '\r', data) != nullptr;
    channel.read_line_feed = channel.read_line_feed || std::memchr(block, '\n', data) != nullptr;
  }
  // Neither a rest nor new bytes: the data has ended. While a rest remains, the end is noted only
  // once that rest is used up.
  if (buffer.count == buffer.position) {
    buffer.at_end_of_data = true;
  } else if (got == 0) {
    buffer.cut_at_end_byte = true;  // the rest is the last of the data
  }
}

int InputChannel::take_after_buffer() {
  if (available().empty()) return kEndOfData;
  return buffer_.bytes[buffer_.position++];
}

void InputChannel::hold_copy(std::string_view bytes) {
  buffer_.held_copy.assign(bytes);
  buffer_.held = buffer_.held_copy;
}

// Tries to get more bytes behind the unread rest without losing it, and tells whether any came. A
// device, whose capacity is not kDiskBytes, is not read ahead, and a rest larger than kRestBytes
// would not fit before the block. Once fill has run, views into the buffer are stale even if the
// answer is false.
bool InputChannel::extend() {
  const std::size_t rest = buffer_.count - buffer_.position;
  if (buffer_.at_end_of_data || buffer_.cut_at_end_byte ||
      buffer_.capacity != ChannelBuffer::kDiskBytes || rest > ChannelBuffer::kRestBytes) {
    return false;
  }
  channels_.fill(channel_);
  return buffer_.count - buffer_.position > rest;
}

std::string_view InputChannel::available_after_buffer() {
  if (!buffer_.at_end_of_data) {
    if (buffer_.cut_at_end_byte) {
      // The last of the data has been given out already, so the end is noted without asking the
      // host again.
      buffer_.at_end_of_data = true;
    } else {
      channels_.fill(channel_);
    }
  }
  if (buffer_.at_end_of_data) return {};
  return std::string_view(reinterpret_cast<const char*>(buffer_.bytes.data()) + buffer_.position,
                          buffer_.count - buffer_.position);
}

}  // namespace textio
