#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/unit1.h"
#include "music/media_player.h"
#include "scene/clock_random.h"
#include "web/atlas_text_engine.h"
#include "web/stb_bitmap_decoder.h"
#include "web/web_message_boxes.h"

namespace powapon {

// The window in the page: Unit1 built with the browser's timers, boxes, pictures, captions and
// music. The page draws the frame, the stage and the button; it hands each event to the handler of
// the same name here and runs the timers this window asks for.
class WebForm final : private FormWindow {
 public:
  enum class Timer { Timer1 = 1, Timer2 = 2, Timer3 = 3 };

  // The timers start counting here; Timer3 runs, Timer1 and Timer2 sleep until there is work.
  WebForm(std::string programFolder, std::span<const std::uint8_t> captionAtlas);
  ~WebForm() override;

  Unit1& unit1() { return unit1_; }
  // The window has been shown: from here until the close it is visible.
  void Shown() { visible_ = true; }
  // FormClose ran to its end: the window goes.
  void Closing() { visible_ = false; }

  // The stage as RGBA bytes for the page's canvas, when it changed since the last call; else null.
  const std::uint8_t* TakeChangedStage();

 private:
  bool Visible() const override { return visible_; }
  void DisableTimer3() override;
  std::chrono::nanoseconds SinceTimersStarted() const override;
  void EnableTimer1(std::chrono::milliseconds untilNextTick) override;
  void DisableTimer1() override;
  void RunTimer2(bool run) override;

  ClockRandom random_;
  WebMessageBoxes boxes_;
  std::unique_ptr<TMediaPlayer> mid_p_;
  AtlasTextEngine text_;
  StbBitmapDecoder decoder_;
  Unit1 unit1_;
  double timersStarted_;
  bool visible_ = false;
  bool timer2Running_ = false;
  bool stageChanged_ = false;
  std::vector<std::uint8_t> stageRgba_;
};

}  // namespace powapon
