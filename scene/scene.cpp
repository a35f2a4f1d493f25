/*
 * Runs the story: presses advance StepCount and refill the picture slots, while timer ticks copy
 * slots to the stage cg, add captions and shake it. The handlers meet in the shared counters and
 * slots, so a press becomes visible through a later tick.
 */
#include "scene/scene.h"

#include <optional>
#include <string_view>
#include <utility>

#include "scene/caption.h"
#include "scene/caption_table.h"
#include "scene/copy_jittered.h"
#include "scene/frame_table.h"
#include "scene/load_picture.h"
#include "scene/shake.h"
#include "scene/step_table.h"
#include "scene/tick_counter.h"
#include "scene/title_loop.h"

namespace powapon {

Scene::Scene(std::string programFolder, RandomSource& random, TextEngine& text, BitmapDecoder& decoder)
    : programFolder_(std::move(programFolder)), random_(random), decoder_(decoder) {
  cg.SetTextEngine(&text);
}

void Scene::LoadPicture(TImage& slot, std::string_view literal) {
  powapon::LoadPicture(slot, programFolder_ + std::string(literal), decoder_);
}

void Scene::Timer3Timer() {
  AdvanceTick(TitleTick);
  TImage* const titleSlots[] = {&bak1, &bak2, &bak3, &bak4};
  // The tick wraps from 99 to 0, which is 3 to 0 modulo 4, so the title order has no jump.
  CopyJittered(cg, *titleSlots[TitleSlot(TitleTick)], random_);
}

void Scene::BitBtn1Click() {
  // Counted before the loads, so a load that throws leaves the step advanced and the shake
  // unarmed.
  ++StepCount;
  if (const StepRow* row = FindStepRow(StepCount)) {
    LoadPicture(bak1, row->bak1);
    LoadPicture(bak2, row->bak2);
    if (!row->bak3.empty()) LoadPicture(bak3, row->bak3);
  }
  if (IsShakeStep(StepCount)) ShakeTick = 1;
}

void Scene::Timer1Timer() {
  AdvanceTick(FrameTick);
  if (const std::optional<int> slot = FrameSlot(StepCount, FrameTick)) {
    TImage* const frameSlots[] = {&bak1, &bak2, &bak3};
    CopyJittered(cg, *frameSlots[*slot], random_);
    // A new frame has no caption until the one for this step is drawn over it below.
    captionShown_ = {};
  }
  if (const std::optional<std::string_view> caption = CaptionForStep(StepCount)) {
    DrawCaption(cg.Canvas(), *caption, random_);
    captionShown_ = *caption;
  }
}

bool Scene::Timer1HasWork() const { return StepCount >= 1 && StepCount <= kStepTable.back().Last; }

void Scene::Timer2Timer() {
  if (ShakeTick == 0) return;
  // Advanced before drawing: an arming with 1 draws at 2 to 7 and once more at 0.
  AdvanceShake(ShakeTick);
  TCanvas& stage = cg.Canvas();
  // The stage is both source and target, so each shake frame distorts the result of the one
  // before.
  stage.CopyRect({0, 0, 250, 200}, stage, ShakeSource(random_));
}

}  // namespace powapon
