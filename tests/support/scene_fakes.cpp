#include "support/scene_fakes.h"

namespace powapon::testing {

TColor SlotColour(const TImage& slot) {
  const Bitmap* picture = slot.Picture();
  return picture != nullptr && picture->Width > 0 ? picture->At(0, 0) : 0;
}

int FakeTextEngine::TextWidth(const TFont& font, std::string_view text) {
  MeasuredWith.push_back(font);
  int characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters * PerCharacter;
}

void FakeTextEngine::TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font,
                             const TBrush& brush) {
  Outputs.push_back({x, y, std::string(text), font, brush, bitmap.At(125, 100)});
}

void RecordingHost::PlayMusic(const std::string& Name) {
  MusicCalls.push_back({Name, scene->StepCount, scene->ShakeTick, SlotColour(scene->bak1), SlotColour(scene->bak2)});
}

}  // namespace powapon::testing
