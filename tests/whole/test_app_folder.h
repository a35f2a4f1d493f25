#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scene/bitmap.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// A temporary copy of the app folder: the built executable and its sound libraries beside pictures
// of one solid colour each and data files made by the test. A test may change any of them before
// the program starts.
class TestAppFolder {
 public:
  TestAppFolder();
  TestAppFolder(const TestAppFolder&) = delete;
  TestAppFolder& operator=(const TestAppFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Executable() const { return path_ / "powapon"; }
  std::filesystem::path Picture(const std::string& name) const { return path_ / "cg" / (name + ".bmp"); }
  std::filesystem::path Profile() const { return path_ / "dat" / "my.dat"; }
  // The bytes of the profile the folder was made with.
  static const std::string& ProfileBytes();

  // Copies the built tunes into dat/; without them the program plays nothing and opens no sound.
  void AddTunes() const;
  // Puts the profile that ships with the program (about 2 KB) in place of the test's; its bytes.
  std::string UseShippedProfile() const;

  // Replaces a picture by a bitmap of the given pixels.
  void WritePicture(const std::string& name, const Bitmap& pixels) const;

  // The colour of each picture by its name ("t1", "1", "1a", "ed2"...).
  static TColor ColourOf(const std::string& picture);
  static const std::vector<std::string>& PictureNames();
  // The name of the picture whose colour this is, or "" for none.
  static std::string PictureOf(TColor colour);

 private:
  TempFolder folder_;
  const std::filesystem::path& path_;
};

}  // namespace powapon::testing
