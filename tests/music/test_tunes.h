#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// A tune for the tests at 120 beats per minute: one square-wave note of `key` from the start for
// noteSeconds, then nothing until the tune ends at tuneSeconds. Its onsets show where each round
// of the tune begins.
std::vector<unsigned char> BeepTune(int key, double noteSeconds, double tuneSeconds);

// A program folder of the test's own with a "dat" folder inside, removed at the end of the test.
class ProgramFolderForTest {
 public:
  ProgramFolderForTest() : folder_("powapon-music-") { std::filesystem::create_directories(Dat()); }

  // The folder with its trailing "/", as the program names it.
  std::string Name() const { return folder_.ProgramFolder(); }
  std::filesystem::path Dat() const { return folder_.Path() / "dat"; }
  void AddTune(const std::string& name, const std::vector<unsigned char>& bytes) const {
    WriteFile(Dat() / name, bytes);
  }

 private:
  TempFolder folder_;
};

}  // namespace powapon::testing
