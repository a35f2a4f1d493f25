/*
 * Cuts a path just after its last slash: "/opt/p/powapon" has it at index 6, so the first 7
 * characters, "/opt/p/", remain.
 */
#include "app/program_folder.h"

namespace powapon {

std::string ProgramFolder(std::string_view executablePath) {
  const std::size_t slash = executablePath.rfind('/');
  return std::string(slash == std::string_view::npos ? std::string_view() : executablePath.substr(0, slash + 1));
}

}  // namespace powapon
