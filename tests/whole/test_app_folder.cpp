/*
 * Builds a temporary folder the program can run from and defines the colour code by which tests
 * recognise its pictures. The constructor fills each picture with its colour from ColourOf, and
 * PictureOf leads from a grabbed pixel back to the name. Both rely on the order of PictureNames,
 * so moving a name changes colours.
 */
#include "test_app_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "support/bmp_writer.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace fs = std::filesystem;

const std::vector<std::string>& TestAppFolder::PictureNames() {
  static const std::vector<std::string> names = {"t1", "t2", "t3", "t4", "1",  "2",  "3",  "4",   "5",  "6",
                                                 "7",  "8",  "9",  "10", "1a", "1b", "1c", "ed1", "ed2"};
  return names;
}

TColor TestAppFolder::ColourOf(const std::string& picture) {
  const auto& names = PictureNames();
  // The place in the list makes the colour: "t2" has i = 1 and gets Rgb(137, 83, 171). An unknown
  // name gets i = 19, a colour that PictureOf does not find.
  const int i = int(std::find(names.begin(), names.end(), picture) - names.begin());
  // Far apart on every channel, and never white, gray or black.
  return Rgb(40 + (i * 97) % 180, 30 + (i * 53) % 190, 20 + (i * 151) % 200);
}

std::string TestAppFolder::PictureOf(TColor colour) {
  for (const std::string& name : PictureNames())
    if (ColourOf(name) == colour) return name;
  return "";
}

const std::string& TestAppFolder::ProfileBytes() {
  // A profile in the program's own line format: one text, four integers, three texts, 513 bytes.
  static const std::string profile = [] {
    // The values cover edges: a negative number, the largest 32-bit integer, an empty text and one
    // with blanks at both ends.
    std::string text = "test\r\n1\r\n-2\r\n3\r\n2147483647\r\n\r\n  two blanks  \r\nlast\r\n";
    // 513 bytes run through 0 to 255 twice and end with one more 0.
    for (int i = 0; i < 513; ++i) text += std::to_string(i % 256) + "\r\n";
    return text;
  }();
  return profile;
}

TestAppFolder::TestAppFolder() : folder_("powapon-app-"), path_(folder_.Path()) {
  fs::copy_file(POWAPON_EXECUTABLE, Executable());
  fs::copy(fs::path(POWAPON_EXECUTABLE).parent_path() / "music", path_ / "music");
  for (const std::string& name : PictureNames()) WriteFile(Picture(name), SolidBmp(ColourOf(name)));
  // An ofstream creates no folders, so dat must exist before the two data files are written.
  fs::create_directories(path_ / "dat");
  std::ofstream(Profile(), std::ios::binary) << ProfileBytes();
  std::ofstream(path_ / "dat" / "name.dat", std::ios::binary) << "one\r\ntwo\r\nthree\r\n";
}

void TestAppFolder::AddTunes() const {
  const fs::path built = fs::path(POWAPON_EXECUTABLE).parent_path() / "dat";
  // copy_file throws when the target exists, so this can be called only once for a folder.
  for (const char* tune : {"uu.mid", "88.mid"}) fs::copy_file(built / tune, path_ / "dat" / tune);
}

std::string TestAppFolder::UseShippedProfile() const {
  const fs::path shipped = fs::path(POWAPON_EXECUTABLE).parent_path() / "dat" / "my.dat";
  // The constructor has already written a profile here; without overwrite_existing the copy would
  // throw.
  fs::copy_file(shipped, Profile(), fs::copy_options::overwrite_existing);
  return ReadBytes(shipped).value();
}

void TestAppFolder::WritePicture(const std::string& name, const Bitmap& pixels) const {
  WriteFile(Picture(name), MakeBmp(pixels));
}

}  // namespace powapon::testing
