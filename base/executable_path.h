#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace powapon {

// The running executable's path, byte for byte as the system reports it, or "" when it cannot be
// read. The program finds every file of its own beside it.
inline std::string ExecutablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace powapon
