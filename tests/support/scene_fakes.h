#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/scene.h"
#include "scene/text_engine.h"

namespace powapon::testing {

// The colour of a slot's picture, or 0 while it has none.
TColor SlotColour(const TImage& slot);

// Measures every character as PerCharacter pixels and records what it is asked to measure and draw.
class FakeTextEngine final : public TextEngine {
 public:
  struct Drawn {
    int x;
    int y;
    std::string text;
    TFont font;
    TBrush brush;
    TColor stageMiddle;  // the stage's pixel at (125, 100) just before the text went down
  };

  int PerCharacter = 10;
  std::vector<TFont> MeasuredWith;
  std::vector<Drawn> Outputs;

  int TextWidth(const TFont& font, std::string_view text) override;
  void TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font, const TBrush& brush) override;
};

// Records the scene's calls on the window, and the scene's state at each change of tune.
class RecordingHost final : public SceneHost {
 public:
  struct MusicCall {
    std::string Name;
    int StepCount;
    int ShakeTick;
    TColor bak1;
    TColor bak2;
  };

  const Scene* scene = nullptr;
  int Timer3Disables = 0;
  std::vector<MusicCall> MusicCalls;

  void DisableTimer3() override { ++Timer3Disables; }
  void PlayMusic(const std::string& Name) override;
};

}  // namespace powapon::testing
