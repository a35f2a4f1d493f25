#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "music/score.h"

namespace powapon {

// A tune file read into memory and checked.
struct Tune {
  std::vector<unsigned char> bytes;
  // Its messages, timed in frames of the music's sample rate, and its end.
  Score score;
};

// Reads and checks the tune file at path. Throws std::runtime_error when the file is missing or
// unreadable, is no standard MIDI file, or holds no time at all.
Tune ReadTune(const std::string& path);

// Checks the bytes of a tune: every chunk and message whole and well formed, and some time between
// its start and its end. Throws std::runtime_error as ReadTune does.
Tune CheckTune(std::vector<unsigned char> bytes);

// The bytes of the file at path, or nothing when it is no plain readable file.
std::optional<std::vector<unsigned char>> ReadTuneBytes(const std::string& path);

// What tells one version of a file from another without reading it: where it is, its size and
// when it was last changed.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::int64_t changed = 0;   // nanoseconds
  bool operator==(const FileStamp&) const = default;
};

// The file's stamp, when it was last changed long enough ago that a change now would show in the
// stamp: the system's clock for files ticks only every few milliseconds, so a file rewritten
// within the same tick keeps its stamp. Nothing for a file changed within the last second, or
// none at all.
std::optional<FileStamp> SettledStamp(const std::string& path);

}  // namespace powapon
