#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/text_engine.h"

namespace powapon::testing {

// Records what the scene asks of its window.
class RecordingSceneHost final : public SceneHost {
 public:
  void DisableTimer3() override {
    timer3Enabled = false;
    calls.push_back("DisableTimer3");
  }
  void PlayMusic(const std::string& Name) override { calls.push_back("PlayMusic " + Name); }

  bool timer3Enabled = true;
  std::vector<std::string> calls;
};

// Text of a fixed width per byte, drawn as nothing: for tests about where text goes, not how it looks.
class FixedWidthTextEngine final : public TextEngine {
 public:
  explicit FixedWidthTextEngine(int widthPerByte = 3) : widthPerByte_(widthPerByte) {}
  int TextWidth(const TFont&, std::string_view text) override { return int(text.size()) * widthPerByte_; }
  void TextOut(Bitmap&, int x, int y, std::string_view text, const TFont& font, const TBrush& brush) override {
    drawn.push_back({x, y, std::string(text), font, brush});
  }

  struct Drawn {
    int x;
    int y;
    std::string text;
    TFont font;
    TBrush brush;
  };
  std::vector<Drawn> drawn;

 private:
  int widthPerByte_;
};

}  // namespace powapon::testing
