#include "scene/scene.h"

#include <utility>

#include "scene/copy_jittered.h"
#include "scene/picture_file.h"
#include "scene/tick_counter.h"
#include "scene/title_loop.h"

namespace powapon {

Scene::Scene(std::string programFolder, RandomSource& random, TextEngine& text, SceneHost& host)
    : programFolder_(std::move(programFolder)), random_(random), host_(host) {
  cg.SetTextEngine(&text);
}

void Scene::LoadPicture(TImage& slot, std::string_view literal) {
  powapon::LoadPicture(slot, programFolder_ + std::string(literal));
}

void Scene::Timer3Timer() {
  AdvanceTick(TitleTick);
  TImage* const titleSlots[] = {&bak1, &bak2, &bak3, &bak4};
  CopyJittered(cg, *titleSlots[TitleSlot(TitleTick)], random_);
}

void Scene::BitBtn1Click() {
  host_.DisableTimer3();
  ++StepCount;
}

void Scene::Timer1Timer() {
  AdvanceTick(FrameTick);
}

void Scene::Timer2Timer() {
  if (ShakeTick == 0) return;
}

}  // namespace powapon
