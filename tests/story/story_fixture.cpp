/*
 * Builds a story scene on a temporary folder of one-colour pictures, so that a test can tell from
 * a slot's colour which picture it holds. The constructor writes the files before it loads the
 * four slots that name them. After that a test presses through the scene, and can repaint or
 * remove single files between presses.
 */
#include "story_fixture.h"

#include <filesystem>

#include "support/bmp_writer.h"

namespace powapon::testing {

TColor PictureColour(std::string_view literal) {
  std::size_t index = 0;
  for (const auto* list : {&kTitlePictures, &kStoryPictures}) {
    for (std::string_view name : *list) {
      if (name == literal) return Rgb(int(20 + 11 * index), int(230 - 9 * index), int(90 + 7 * index));
      // Counts on across both lists, so position alone sets the colour: the second name gets
      // Rgb(31, 221, 97).
      ++index;
    }
  }
  ADD_FAILURE() << "no test colour for " << literal;
  return 0;
}

void WriteTestPictures(const std::string& programFolder) {
  for (const auto* list : {&kTitlePictures, &kStoryPictures}) {
    for (std::string_view name : *list) WriteSolidBmp(programFolder + std::string(name), PictureColour(name));
  }
}

StoryScene::StoryScene() {
  host.scene = &scene;
  WriteTestPictures(folder.ProgramFolder());
  scene.LoadPicture(scene.bak1, "/cg/t1.bmp");
  scene.LoadPicture(scene.bak2, "/cg/t2.bmp");
  scene.LoadPicture(scene.bak3, "/cg/t3.bmp");
  scene.LoadPicture(scene.bak4, "/cg/t4.bmp");
}

void StoryScene::Press(int times) {
  for (int i = 0; i < times; ++i) scene.BitBtn1Click();
}

void StoryScene::WritePicture(std::string_view literal, TColor colour) { WriteSolidBmp(PathOf(literal), colour); }

void StoryScene::RemovePicture(std::string_view literal) { std::filesystem::remove(PathOf(literal)); }

int& StoryScene::CountStageChanges() {
  // The caller gets a reference to the live counter; calling again restarts it at 0.
  stageChanges_ = 0;
  scene.cg.OnChange = [this] { ++stageChanges_; };
  return stageChanges_;
}

}  // namespace powapon::testing
