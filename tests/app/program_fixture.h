#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#ifndef __EMSCRIPTEN__
#include "desktop/tform1.h"
#endif
#include "app/unit1.h"
#include "support/fake_bitmap_decoder.h"
#include "support/fake_media_player.h"
#include "support/fake_window.h"
#include "support/recording_boxes.h"
#include "support/scene_fakes.h"
#include "support/scripted_random.h"
#include "support/temp_folder.h"
#include "support/test_pictures.h"

namespace powapon::testing {

// A program folder of the test's own, holding every picture (each in its colour) and data files
// that read without an error (empty), and the fakes around it: the unit's handlers are driven
// directly, with no event loop and no widget. MakeForm builds the real window on the same folder
// and fakes, for the tests of its wiring.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    WriteTestPictures(folder.ProgramFolder());
    std::filesystem::create_directories(folder.Path() / "dat");
    WriteFile("/dat/my.dat", "");
    WriteFile("/dat/name.dat", "");
    mid_p.OnNotify = [this] { unit1.mid_pNotify(); };
  }

  std::string PathOf(const std::string& literal) const { return folder.ProgramFolder() + literal; }
  void WriteFile(const std::string& literal, const std::string& bytes) const;
  void CopyShippedDataFiles() const;
  // The player's call that opens the tune named.
  std::string OpenTune(const std::string& name) const { return "Open " + PathOf("/dat/" + name); }

#ifndef __EMSCRIPTEN__
  // The real window around its own unit, on the fixture's folder, random numbers and boxes; its
  // player is a FakeMediaPlayer, which formPlayer then points at.
  TForm1& MakeForm();
#endif

  TempFolder folder;
  ScriptedRandom random;
  RecordingBoxes boxes;
  FakeMediaPlayer mid_p;
  FakeTextEngine text;
  FakeBitmapDecoder decoder;
  FakeWindow window;
  Unit1 unit1{{folder.ProgramFolder(), random, boxes, mid_p, text, decoder, window}};

#ifndef __EMSCRIPTEN__
  std::unique_ptr<TForm1> form;
  FakeMediaPlayer* formPlayer = nullptr;
#endif
};

}  // namespace powapon::testing
