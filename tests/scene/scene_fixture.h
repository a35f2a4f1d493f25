#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"
#include "support/fake_bitmap_decoder.h"
#include "support/scene_fakes.h"
#include "support/scripted_random.h"
#include "support/temp_folder.h"
#include "support/test_pictures.h"

namespace powapon::testing {

// A scene in a folder of its own holding every picture, with the title pictures loaded as at
// start-up.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest();

  void Press(int times);
  // Replaces a picture file on disk.
  void WritePicture(std::string_view literal, TColor colour);
  void RemovePicture(std::string_view literal);
  std::string PathOf(std::string_view literal) const { return folder.ProgramFolder() + std::string(literal); }
  // Counts the stage's changes (copies and text outputs) from now on.
  int& CountStageChanges();

  TempFolder folder;
  ScriptedRandom random;
  FakeTextEngine text;
  FakeBitmapDecoder decoder;
  Scene scene{folder.ProgramFolder(), random, text, decoder};

 private:
  int stageChanges_ = 0;
};

}  // namespace powapon::testing
