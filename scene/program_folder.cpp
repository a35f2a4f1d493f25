#include "scene/program_folder.h"

namespace powapon {
namespace {

bool IsCodePage932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

std::string CutAfterLastSeparator(std::string_view path, std::string_view separators, PathEncoding encoding) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (encoding == PathEncoding::CodePage932 && IsCodePage932LeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;  // the trail byte is part of the character
      continue;
    }
    if (separators.find(path[i]) != std::string_view::npos) end = i + 1;
  }
  return std::string(path.substr(0, end));
}

// Paths here are UTF-8, in which a "/" byte is never part of another character.
std::string ProgramFolder(std::string_view executablePath) {
  return CutAfterLastSeparator(executablePath, "/", PathEncoding::Utf8);
}

}  // namespace powapon
