/*
 * Sets up a scene over a temporary folder of test pictures, then presses its button, changes its
 * files and counts its stage changes for the tests.
 */
#include "scene_fixture.h"

#include <filesystem>

#include "support/bmp_writer.h"
#include "support/test_pictures.h"

namespace powapon::testing {

SceneTest::SceneTest() {
  // The files must exist before the loads below read them.
  WriteTestPictures(folder.ProgramFolder());
  scene.LoadPicture(scene.bak1, "/cg/t1.bmp");
  scene.LoadPicture(scene.bak2, "/cg/t2.bmp");
  scene.LoadPicture(scene.bak3, "/cg/t3.bmp");
  scene.LoadPicture(scene.bak4, "/cg/t4.bmp");
}

void SceneTest::Press(int times) {
  for (int i = 0; i < times; ++i) scene.BitBtn1Click();
}

void SceneTest::WritePicture(std::string_view literal, TColor colour) { WriteSolidBmp(PathOf(literal), colour); }

void SceneTest::RemovePicture(std::string_view literal) { std::filesystem::remove(PathOf(literal)); }

// The returned reference stays live; calling again sets the same counter back to zero.
int& SceneTest::CountStageChanges() {
  stageChanges_ = 0;
  scene.cg.OnChange = [this] { ++stageChanges_; };
  return stageChanges_;
}

}  // namespace powapon::testing
