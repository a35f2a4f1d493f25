#include "support/temp_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace powapon::testing {
namespace {

namespace fs = std::filesystem;

// Gives the owner back every folder below path, so that nothing stays in the way of the removal.
void OpenUp(const fs::path& path) {
  std::error_code ignored;
  if (!fs::is_directory(fs::symlink_status(path, ignored))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const fs::directory_entry& entry : fs::directory_iterator(path, ignored)) OpenUp(entry.path());
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
  std::string name = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempFolder::~TempFolder() {
  OpenUp(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace powapon::testing
