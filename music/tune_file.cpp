/*
 * Reads a tune from disk, checks it, and stamps files so that a change can be noticed. ReadTune
 * chains ReadTuneBytes and CheckTune: a failed read comes back as an empty optional, which
 * ReadTune turns into an exception, while a refused tune throws directly. SettledStamp stands
 * apart and looks only at the file's status, not its contents.
 */
#include "music/tune_file.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "music/background_play.h"

namespace powapon {

Tune CheckTune(std::vector<unsigned char> bytes) {
  auto reading = ReadScore(bytes, BackgroundPlay::kSampleRate);
  if (const auto* refused = std::get_if<NotAScore>(&reading)) {
    throw std::runtime_error("not a standard MIDI file: " + refused->reason);
  }
  Score& score = std::get<Score>(reading);
  if (score.lastTick <= 0) throw std::runtime_error("the tune holds no time");
  return Tune{std::move(bytes), std::move(score)};
}

std::optional<std::vector<unsigned char>> ReadTuneBytes(const std::string& path) {
  // Only a plain file: a fifo or a device could keep the read waiting for ever.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A file that did not open has left bytes empty and is told apart here; an empty file that did
  // open gives an empty vector, not nothing.
  if (!file.is_open() || file.bad()) return std::nullopt;
  return bytes;
}

std::optional<FileStamp> SettledStamp(const std::string& path) {
  struct stat status {};
  timespec now{};
  if (::stat(path.c_str(), &status) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  const auto nanoseconds = [](const timespec& time) {
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  const FileStamp stamp{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                        nanoseconds(status.st_ctim)};
  constexpr std::int64_t kSettled = 1'000'000'000;
  // The later of the two times counts, since a program can set the modification time back. A file
  // changed at 10.0 s gives nothing at 10.4 s and its stamp from 11.0 s on.
  if (nanoseconds(now) - std::max(stamp.modified, stamp.changed) < kSettled) return std::nullopt;
  return stamp;
}

Tune ReadTune(const std::string& path) {
  auto bytes = ReadTuneBytes(path);
  if (!bytes) throw std::runtime_error("cannot read the tune file " + path);
  return CheckTune(std::move(*bytes));
}

}  // namespace powapon
