#include "maint/archive.h"

#include <optional>
#include <string>
#include <utility>

#include "frame/frame.h"
#include "maint/history_line.h"
#include "maint/steps.h"
#include "scores/game_files.h"
#include "textio/channels.h"
#include "textio/dry_run.h"

namespace maint {

namespace {

using scores::kFileChannel;

// The archive folder's files go through channel 2; player.dat and the old history.csv are read
// beside them on channel 3.
constexpr int kSourceChannel = kFileChannel + 1;

// Names tried in one second before the folder counts as full.
constexpr int kCopyNameAttempts = 100;

std::string joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.ends_with('/') && !path.ends_with('\\')) path += '/';
  path += name;
  return path;
}

void append_two_digits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10 % 10);
  text += static_cast<char>('0' + value % 10);
}

// player-YYYYMMDD-HHMMSS.dat, and from the second attempt -N before the extension.
std::string copy_name(const host::LocalTime& time, int attempt) {
  std::string name = "player-";
  name += std::to_string(time.year);
  append_two_digits(name, time.month);
  append_two_digits(name, time.day);
  name += '-';
  append_two_digits(name, time.hour);
  append_two_digits(name, time.minute);
  append_two_digits(name, time.second);
  if (attempt > 1) name += "-" + std::to_string(attempt);
  name += ".dat";
  return name;
}

// Opens a new copy's file on kFileChannel; its native path.
std::string open_copy(textio::Channels& channels, frame::Frame& frame, std::string_view directory,
                      const host::LocalTime& time) {
  for (int attempt = 1; attempt <= kCopyNameAttempts; ++attempt) {
    std::string path = joined(directory, copy_name(time, attempt));
    if (channels.open_new_native_channel(path, kFileChannel)) return path;
  }
  frame.fatal(frame::ErrorNumber::kTooManyFiles);
}

// history.csv with one more line; its size before.
std::uint64_t add_history_line(textio::Channels& channels, const std::string& path,
                               const std::string& line) {
  // Opened for output first, so that a missing file is created (empty) and then read as empty.
  channels.open_native_channel(path, kFileChannel, textio::Mode::kOutput);
  if (textio::DryRun* dry_run = channels.dry_run()) dry_run->tell("adding the line " + line);
  channels.open_native_channel(path, kSourceChannel, textio::Mode::kInput);
  const std::uint64_t size = channels.identify(kSourceChannel).size;
  const int last = channels.copy_channel(kSourceChannel, kFileChannel);
  channels.close_channel(kSourceChannel);
  if (last == textio::kEndOfData) {
    channels.write_string_line(kFileChannel, kHistoryHeader);
  } else if (last != '\n') {
    channels.write_string_line(kFileChannel, "");  // a last line left without its line end
  }
  channels.write_string_line(kFileChannel, line);
  channels.close_channel(kFileChannel);
  return size;
}

}  // namespace

bool archive_roster(textio::Channels& channels, frame::Frame& frame, std::string_view directory,
                    const host::FileIdentity& roster_read, const scores::Entry<double>& leader,
                    std::uint64_t players, Archived* archived) {
  frame.at(kAtCopyRoster);
  if (directory.empty()) frame.fatal(frame::ErrorNumber::kBadFileNameOrNumber);
  const host::LocalTime now = frame.local_time();
  const std::string history = joined(directory, kHistoryFile);
  // Both are judged before anything is made in the folder.
  channels.refuse_untrusted_native_output(joined(directory, copy_name(now, 1)));
  frame.at(kAtAddHistoryLine);
  channels.refuse_untrusted_native_output(history);

  frame.at(kAtCopyRoster);
  const std::string copy = open_copy(channels, frame, directory, now);
  if (textio::DryRun* dry_run = channels.dry_run()) dry_run->tell("the copy of player.dat");
  // The copy is the roster read only if player.dat is that file, unchanged, before and after.
  channels.open_channel(scores::kRosterFile, kSourceChannel, textio::Mode::kInput);
  bool same = channels.identify(kSourceChannel) == roster_read;
  if (same) {
    channels.copy_channel(kSourceChannel, kFileChannel);
    same = channels.identify(kSourceChannel) == roster_read;
  }
  channels.close_channel(kSourceChannel);
  if (!same) {
    channels.discard_channel(kFileChannel);
    return false;
  }
  channels.close_channel(kFileChannel);
  archived->roster_copy = copy;

  frame.at(kAtAddHistoryLine);
  const std::uint64_t size =
      add_history_line(channels, history, history_line(now, leader.name, leader.score, players));
  archived->history = history;
  archived->history_size = size;
  return true;
}

void withdraw_archive(textio::Channels& channels, frame::Frame& frame, Archived* archived) {
  frame.at(kAtWithdrawArchive);
  if (!archived->history.empty()) {
    channels.open_native_channel(archived->history, kFileChannel, textio::Mode::kOutput);
    channels.open_native_channel(archived->history, kSourceChannel, textio::Mode::kInput);
    channels.copy_channel(kSourceChannel, kFileChannel, archived->history_size);
    channels.close_channel(kSourceChannel);
    channels.close_channel(kFileChannel);
    archived->history.clear();
  }
  channels.remove_native_file(archived->roster_copy);
  archived->roster_copy.clear();
}

void take_back_archive(textio::Channels& channels, frame::Frame& frame,
                       const host::FileIdentity& roster_read, Archived* archived) {
  if (archived->empty()) return;
  // Once, whatever comes of it: a failing end step is not run again.
  Archived left = std::move(*archived);
  *archived = Archived();
  frame.at(kAtWithdrawArchive);
  bool emptied = true;
  const std::optional<frame::FatalUnwind> unreadable = frame.caught([&] {
    channels.open_channel(scores::kRosterFile, kSourceChannel, textio::Mode::kInput);
    emptied = channels.identify(kSourceChannel) != roster_read;
    channels.close_channel(kSourceChannel);
  });
  // A roster that cannot be looked at may have been emptied: its archive stays.
  if (unreadable || emptied) return;
  if (const std::optional<frame::FatalUnwind> failed =
          frame.caught([&] { withdraw_archive(channels, frame, &left); })) {
    std::string what = "'" + left.roster_copy + "'";
    if (!left.history.empty()) what += " and its line of '" + left.history + "'";
    frame.fatal(failed->number, "cannot take back the archive of the failed close-out, " + what +
                                    " stay" + (left.history.empty() ? "s" : "") + ": " +
                                    failed->explanation);
  }
}

}  // namespace maint
