/*
 * Checks which file FindSoundFont picks from a folder: default-GM.sf2 if it leads to a file,
 * otherwise the first .sf2 file by name, or nothing. Each test fills its own temporary folder and
 * compares full paths.
 */
#include "music/sound_font.h"

#include <gtest/gtest.h>

#include "music/test_tunes.h"

namespace powapon::testing {
namespace {

class SoundFontTest : public ::testing::Test {
 protected:
  void Add(const std::string& name) const { WriteFile(folder.Dat() / name, {'R', 'I', 'F', 'F'}); }
  std::string Folder() const { return folder.Dat().string(); }
  ProgramFolderForTest folder;
};

TEST_F(SoundFontTest, SystemDefaultComesFirst) {
  // A.sf2 sorts before the default, so name order alone would pick the wrong file.
  Add("A.sf2");
  Add("default-GM.sf2");
  EXPECT_EQ(FindSoundFont(Folder()), Folder() + "/default-GM.sf2");
}

TEST_F(SoundFontTest, OtherwiseTheFirstSoundFontByName) {
  // Added against name order, so creation order cannot give the right answer. The folder
  // 0-folder.sf2 would sort first if directories counted.
  Add("TimGM6mb.sf2");
  Add("FluidR3_GM.sf2");
  Add("readme.txt");
  std::filesystem::create_directories(folder.Dat() / "0-folder.sf2");
  EXPECT_EQ(FindSoundFont(Folder()), Folder() + "/FluidR3_GM.sf2");
}

TEST_F(SoundFontTest, NoneInAnEmptyOrMissingFolder) {
  EXPECT_EQ(FindSoundFont(Folder()), std::nullopt);
  EXPECT_EQ(FindSoundFont(Folder() + "/missing"), std::nullopt);
}

// A dangling "default-GM.sf2" link, as left by a removed SoundFont package, is passed over.
TEST_F(SoundFontTest, DanglingDefaultIsPassedOver) {
  std::filesystem::create_symlink(folder.Dat() / "gone.sf2", folder.Dat() / "default-GM.sf2");
  Add("TimGM6mb.sf2");
  EXPECT_EQ(FindSoundFont(Folder()), Folder() + "/TimGM6mb.sf2");
}

}  // namespace
}  // namespace powapon::testing
