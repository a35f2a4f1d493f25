/*
 * Chooses a SoundFont by looking at the disk. Errors land in an error_code, so a missing or
 * unreadable folder yields no font instead of an exception.
 */
#include "music/sound_font.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace powapon {

std::optional<std::string> FindSoundFont(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path preferred = fs::path(folder) / "default-GM.sf2";
  if (fs::is_regular_file(preferred, error)) return preferred.string();

  std::vector<fs::path> others;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".sf2" && fs::is_regular_file(it->path(), error)) others.push_back(it->path());
  }
  if (others.empty()) return std::nullopt;
  // Directory order is unspecified; taking the smallest path makes the choice repeatable.
  return std::min_element(others.begin(), others.end())->string();
}

}  // namespace powapon
