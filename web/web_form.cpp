/*
 * Connects the program's window logic to the page: timer requests go out to JavaScript, while
 * drawing only raises a flag. The page collects the stage by polling TakeChangedStage, so several
 * changes between two polls cost one conversion.
 */
#include "web/web_form.h"

#include <emscripten.h>

#include <utility>

#include "app/form_layout.h"
#include "web/music/web_media_player.h"

namespace powapon {
namespace {

// The page's timers: the first tick `first` ms from now, then one every `interval` ms.
EM_JS(void, StartPageTimer, (int timer, double first, double interval),
      { Module.page.startTimer(timer, first, interval); });
EM_JS(void, StopPageTimer, (int timer), { Module.page.stopTimer(timer); });

double Ms(std::chrono::milliseconds duration) { return double(duration.count()); }

}  // namespace

// unit1_ is handed references to the other members, so the class must go on declaring those before
// it: members are built in declaration order, not in the order listed here.
WebForm::WebForm(std::string programFolder, std::span<const std::uint8_t> captionAtlas)
    : mid_p_(CreateWebMediaPlayer()),
      text_(captionAtlas),
      unit1_({std::move(programFolder), random_, boxes_, *mid_p_, text_, decoder_, *this}),
      timersStarted_(emscripten_get_now()) {
  unit1_.scene.cg.OnChange = [this] { stageChanged_ = true; };
  mid_p_->OnNotify = [this] { unit1_.mid_pNotify(); };
  StartPageTimer(int(Timer::Timer3), Ms(kTimer3Interval), Ms(kTimer3Interval));
}

// The music goes first, so the tune ends with the window.
WebForm::~WebForm() {
  mid_p_.reset();
  // Page timers do not end with this object, so each is stopped by number, running or not.
  for (const Timer timer : {Timer::Timer1, Timer::Timer2, Timer::Timer3}) StopPageTimer(int(timer));
}

// The returned pointer lasts until a later call refills the buffer or the window is destroyed.
const std::uint8_t* WebForm::TakeChangedStage() {
  if (!stageChanged_) return nullptr;
  stageChanged_ = false;
  const Bitmap& stage = unit1_.scene.cg.CanvasBitmap();
  stageRgba_.resize(stage.Pixels.size() * 4);
  std::uint8_t* out = stageRgba_.data();
  // Red sits in bits 16 to 23: 0x00123456 becomes the bytes 12 34 56 FF, opaque whatever the top
  // byte holds.
  for (const TColor pixel : stage.Pixels) {
    *out++ = std::uint8_t(pixel >> 16);
    *out++ = std::uint8_t(pixel >> 8);
    *out++ = std::uint8_t(pixel);
    *out++ = 0xFF;
  }
  return stageRgba_.data();
}

void WebForm::DisableTimer3() { StopPageTimer(int(Timer::Timer3)); }

std::chrono::nanoseconds WebForm::SinceTimersStarted() const {
  // The clock gives fractional milliseconds: 1.5 becomes 1500000 ns.
  return std::chrono::nanoseconds(std::int64_t((emscripten_get_now() - timersStarted_) * 1e6));
}

void WebForm::EnableTimer1(std::chrono::milliseconds untilNextTick) {
  StartPageTimer(int(Timer::Timer1), Ms(untilNextTick), Ms(kTimer1Interval));
}

void WebForm::DisableTimer1() { StopPageTimer(int(Timer::Timer1)); }

void WebForm::RunTimer2(bool run) {
  // A repeated request changes nothing, so a running timer is not started afresh.
  if (run == timer2Running_) return;
  timer2Running_ = run;
  if (run) {
    StartPageTimer(int(Timer::Timer2), Ms(kTimer2Interval), Ms(kTimer2Interval));
  } else {
    StopPageTimer(int(Timer::Timer2));
  }
}

}  // namespace powapon
