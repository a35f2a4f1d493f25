#pragma once

#include <filesystem>
#include <string>

namespace powapon::testing {

// A fresh folder under the system's temporary folder, named from prefix, removed with everything
// in it when the object goes, also where a test took the permissions away from a folder inside.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "powapon-");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as the program names its own: ending with "/", so that a literal such as
  // "/dat/my.dat" joins with a doubled separator.
  std::string ProgramFolder() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

}  // namespace powapon::testing
