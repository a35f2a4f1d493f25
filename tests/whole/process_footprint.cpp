/*
 * Reads a process's resident memory and its number of open descriptors from /proc, and gives a
 * result only when both could be read.
 */
#include "process_footprint.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace powapon::testing {

std::optional<Footprint> FootprintOf(pid_t pid) {
  const std::filesystem::path folder = "/proc/" + std::to_string(pid);
  Footprint footprint;
  std::ifstream status(folder / "status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) std::istringstream(line.substr(6)) >> footprint.residentKb;
  // A zombie still has a status file but no VmRSS line, so the zero left in place counts as gone
  // too.
  if (footprint.residentKb == 0) return std::nullopt;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder / "fd", error), end; !error && it != end; it.increment(error))
    ++footprint.openFiles;
  if (error) return std::nullopt;
  return footprint;
}

}  // namespace powapon::testing
