#pragma once

#include <string>
#include <string_view>

#include "scene/bitmap_decoder.h"
#include "scene/image.h"
#include "scene/random.h"
#include "scene/text_engine.h"

namespace powapon {

// The stage, the picture slots and the counters that the timer and button handlers share. Every
// handler runs on the user-interface thread, one at a time; none of them touches the toolkit.
class Scene {
 public:
  Scene(std::string programFolder, RandomSource& random, TextEngine& text, BitmapDecoder& decoder);

  TImage cg{250, 200};
  TImage bak1{49, 33};
  TImage bak2{49, 33};
  TImage bak3{49, 33};
  TImage bak4{49, 33};

  int StepCount = 0;
  int FrameTick = 0;
  int TitleTick = 0;
  int ShakeTick = 0;

  // The picture-loading rule with a path literal such as "/cg/t1.bmp".
  void LoadPicture(TImage& slot, std::string_view literal);

  void Timer3Timer();   // title loop, every 300 ms until the first press
  void BitBtn1Click();  // per press: counts it, loads the step's pictures, arms a shake
  void Timer1Timer();   // frame animator and captions, every 150 ms
  void Timer2Timer();   // shake effect, every 5 ms

  // Whether a timer's next tick can change anything, so that the window runs it only then and the
  // program sleeps otherwise. Timer1 draws from step 1 to the last step of the story; after that
  // it can draw nothing again, as StepCount only grows. Timer2 draws only while a shake runs.
  bool Timer1HasWork() const;
  bool Timer2HasWork() const { return ShakeTick != 0; }

  // The caption on the frame the animator drew last, empty when that frame has none. A press
  // alone changes nothing on the stage; from step 200 on no frame is drawn, so the last one stays
  // with its caption.
  std::string_view CaptionShown() const { return captionShown_; }

  const std::string& ProgramFolder() const { return programFolder_; }

 private:
  std::string programFolder_;
  RandomSource& random_;
  BitmapDecoder& decoder_;
  std::string_view captionShown_;
};

}  // namespace powapon
