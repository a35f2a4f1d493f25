#include "app/unit1.h"

#include <exception>
#include <utility>

#include "app/form_texts.h"
#include "app/unit1_timer1_catch_up.h"
#include "music/play_music.h"
#include "scene/tunes.h"

namespace powapon {

Unit1::Unit1(Unit1Parts parts)
    : scene(parts.ProgramFolder, parts.Random, parts.Text, parts.Decoder),
      programFolder_(std::move(parts.ProgramFolder)),
      random_(parts.Random),
      boxes_(parts.Boxes),
      mid_p_(parts.mid_p),
      window_(parts.Window) {}

template <class Handler>
bool Unit1::Handle(Handler&& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    boxes_.ShowErrorReport(error.what());
    return false;
  }
}

bool Unit1::FormCreate() {
  return Handle([this] {
    random_.Randomize();
    LoadData();
    PlayMusic(std::string(kStartTune));
    scene.LoadPicture(scene.bak1, "/cg/t1.bmp");
    scene.LoadPicture(scene.bak2, "/cg/t2.bmp");
    scene.LoadPicture(scene.bak3, "/cg/t3.bmp");
    scene.LoadPicture(scene.bak4, "/cg/t4.bmp");
  });
}

bool Unit1::FormClose() {
  return Handle([this] {
    boxes_.ShowMessage(kClosingMessages[random_.Random(6)]);
    // An end notice while the message was open ends the program without the save.
    if (sessionEnded_) return;
    SaveData();
  });
}

void Unit1::cgClick() {
  Handle([this] { boxes_.ShowMessage(kCredits); });
}

// A press stops the title loop and moves the story on; the tune changes at its step only once the
// step's pictures are in. Timer1 wakes at the first press, before anything can open a box: no tick
// runs before this handler ends or a box's own loop starts, and by then the story is at step 1.
void Unit1::BitBtn1Click() {
  Handle([this] {
    window_.DisableTimer3();
    if (scene.StepCount == 0) WakeTimer1();
    scene.BitBtn1Click();
    if (scene.StepCount == kMusicStep) PlayMusic(std::string(kMusicStepTune));
  });
  RunTimersWithWork();
}

void Unit1::Timer1Timer() {
  Handle([this] { scene.Timer1Timer(); });
}

void Unit1::Timer2Timer() {
  Handle([this] { scene.Timer2Timer(); });
  RunTimersWithWork();
}

void Unit1::Timer3Timer() {
  Handle([this] { scene.Timer3Timer(); });
}

void Unit1::mid_pNotify() { powapon::mid_pNotify(mid_p_, window_.Visible()); }

// Before the first press Timer1 sleeps: its ticks would only have counted FrameTick, which now
// takes the value they would have given it, and its next tick falls where theirs would have.
void Unit1::WakeTimer1() {
  const Timer1CatchUp catchUp = CatchUpTimer1(scene.FrameTick, window_.SinceTimersStarted());
  scene.FrameTick = catchUp.FrameTick;
  window_.EnableTimer1(catchUp.UntilNextTick);
}

// A press arms the shake and moves the story on; the seventh shake frame ends the shake. A timer
// runs only while its ticks can change something, so the program sleeps when nothing can (Timer1
// is woken by the first press itself).
void Unit1::RunTimersWithWork() {
  window_.RunTimer2(scene.Timer2HasWork());
  if (!scene.Timer1HasWork()) window_.DisableTimer1();
}

void Unit1::LoadData() { powapon::LoadData(programFolder_, data); }

void Unit1::SaveData() { powapon::SaveData(data); }

void Unit1::PlayMusic(const std::string& Name) { powapon::PlayMusic(mid_p_, programFolder_, Name); }

}  // namespace powapon
