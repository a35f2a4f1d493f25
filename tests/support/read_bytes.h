#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace powapon::testing {

// A file's bytes, or nothing when it cannot be opened (it is missing, say).
inline std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A file's text, empty when it cannot be opened (an output not written yet, say).
inline std::string ReadText(const std::filesystem::path& path) { return ReadBytes(path).value_or(""); }

}  // namespace powapon::testing
