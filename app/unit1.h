#pragma once

#include <chrono>
#include <string>

#include "app/message_boxes.h"
#include "data/profile.h"
#include "music/media_player.h"
#include "scene/bitmap_decoder.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/text_engine.h"

namespace powapon {

// What the handlers ask of the window that runs them.
class FormWindow {
 public:
  virtual ~FormWindow() = default;
  // Form1.Visible: true from the window's first showing until it is hidden at the end.
  virtual bool Visible() const = 0;
  // Timer3.Enabled := false: the title loop gets no more ticks.
  virtual void DisableTimer3() = 0;
  // How long ago the window started its timers.
  virtual std::chrono::nanoseconds SinceTimersStarted() const = 0;
  // Timer1.Enabled := true: its next tick comes `untilNextTick` from now, the later ones every
  // 150 ms.
  virtual void EnableTimer1(std::chrono::milliseconds untilNextTick) = 0;
  // Timer1.Enabled := false.
  virtual void DisableTimer1() = 0;
  // Timer2.Enabled := run. A timer that already runs keeps its pace.
  virtual void RunTimer2(bool run) = 0;
};

// What the handlers are built with: the program gives the real ones, the tests their fakes.
struct Unit1Parts {
  std::string ProgramFolder;
  RandomSource& Random;
  MessageBoxes& Boxes;
  TMediaPlayer& mid_p;
  TextEngine& Text;
  BitmapDecoder& Decoder;
  FormWindow& Window;
};

// The window's unit: the state its handlers share (the stage, the picture slots and the counters
// in scene; MyData and NameList in data) and every handler of TForm1, as plain code that needs no
// toolkit. TForm1 forwards each event to the method of the same name. An error that leaves a
// handler is shown in the error report and the program goes on; FormCreate and FormClose tell
// whether they ran to their end.
class Unit1 final {
 public:
  explicit Unit1(Unit1Parts parts);

  Scene scene;
  DataFiles data;

  // Start-up, once, before the window is shown: seed, data files, first tune, title pictures.
  bool FormCreate();
  // A close request: one closing message, then the save. False when the save failed: the window
  // then stays open, and the next close request tries again.
  bool FormClose();
  void BitBtn1Click();
  void Timer1Timer();
  void Timer2Timer();
  void cgClick();
  void mid_pNotify();
  void Timer3Timer();

  // The desktop session ends: the program is ended from outside, and a closing message still open
  // is followed by no save.
  void EndSession() { sessionEnded_ = true; }
  bool SessionEnded() const { return sessionEnded_; }

 private:
  void LoadData();
  void SaveData();
  void PlayMusic(const std::string& Name);
  void WakeTimer1();
  void RunTimersWithWork();

  // Runs a handler; an error that leaves it is shown in the error report. True when none did.
  template <class Handler>
  bool Handle(Handler&& handler);

  std::string programFolder_;
  RandomSource& random_;
  MessageBoxes& boxes_;
  TMediaPlayer& mid_p_;
  FormWindow& window_;
  bool sessionEnded_ = false;
};

}  // namespace powapon
