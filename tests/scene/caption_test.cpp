#include "scene/caption.h"

#include <set>
#include <string>

#include "scene/caption_table.h"
#include "scene/frame_table.h"
#include "scene_fixture.h"

namespace powapon::testing {
namespace {

using Captions = SceneTest;

constexpr std::string_view kSpell = "んにゃむらっみなにゃー、しよー!?";
constexpr std::string_view kPinkAndBlue = "ピンクと青がこーなって";
constexpr std::string_view kMunya = "むにゃららんっににに!!";
constexpr std::string_view kDots = "････って!!";
constexpr std::string_view kWhy = "なんでー?";
constexpr std::string_view kPishi = "ぴしっ";
constexpr std::string_view kWantTo = "やりたいぃ";
constexpr std::string_view kZundoko = "ズンドコ";
constexpr std::string_view kTheEnd = "おしまいだすだ!!";

struct CaptionCase {
  int step;
  std::string_view text;  // empty: no caption
};

TEST(CaptionTable, StepsShowTheirLines) {
  const CaptionCase cases[] = {
      {0, {}},        {4, {}},        {5, kSpell},        {9, kSpell},
      {10, {}},       {14, {}},       {15, kPinkAndBlue}, {19, kPinkAndBlue},
      {20, {}},       {21, {}},       {22, kMunya},       {24, kMunya},
      {26, {}},       {27, kDots},    {29, kDots},        {30, {}},
      {38, {}},       {39, kWhy},     {44, kWhy},         {45, {}},
      {48, {}},       {49, kPishi},   {50, kPishi},       {51, kPishi},
      {52, {}},       {53, kPishi},   {54, kPishi},       {55, {}},
      {56, kWantTo},  {57, {}},       {58, kWantTo},      {59, {}},
      {63, {}},       {64, kZundoko}, {65, {}},           {66, {}},
      {67, kZundoko}, {68, {}},       {71, kZundoko},     {74, {}},
      {75, kZundoko}, {76, {}},       {89, {}},           {90, kTheEnd},
      {100, kTheEnd}, {101, {}},      {109, {}},          {110, kTheEnd},
      {120, kTheEnd}, {121, {}},      {199, {}},          {200, {}},
  };
  for (const CaptionCase& c : cases) {
    EXPECT_EQ(CaptionForStep(c.step).value_or(std::string_view{}), c.text) << "step " << c.step;
  }
}

// Look-alike characters would pass a glance but not the eye of someone who knows the toy.
TEST(CaptionTable, DotsAndDashesAreTheirOwnCharacters) {
  EXPECT_EQ(kDots, "\uFF65\uFF65\uFF65\uFF65\u3063\u3066!!");
  EXPECT_EQ(kWhy, "\u306A\u3093\u3067\u30FC?");
  EXPECT_EQ(CaptionForStep(27), kDots);
  EXPECT_EQ(CaptionForStep(39), kWhy);
}

// The caption is drawn over the frame of the same tick, so every caption step must have one.
TEST(CaptionTable, EveryCaptionStepHasAFrame) {
  for (int step = 0; step <= 300; ++step) {
    if (CaptionForStep(step)) {
      EXPECT_GT(SlotsTakingTurns(step), 0) << "step " << step;
    }
  }
}

struct PlacementCase {
  int width;
  int jitterX, jitterY;
  int x, y;
};

TEST(CaptionPlacement, CentredOnTheStageWithTruncatingHalving) {
  const PlacementCase cases[] = {
      {100, 0, 0, 72, 180}, {100, 6, 6, 78, 186}, {101, 3, 2, 74, 182},
      {251, 3, 0, 0, 180},  {253, 3, 0, -1, 180}, {301, 0, 0, -28, 180},  // halving -51 gives -25
  };
  for (const PlacementCase& c : cases) {
    TImage stage(250, 200);
    FakeTextEngine text;
    text.PerCharacter = c.width;
    stage.SetTextEngine(&text);
    ScriptedRandom random;
    random.Queue({c.jitterX, c.jitterY});
    DrawCaption(stage.Canvas(), "x", random);
    ASSERT_EQ(text.Outputs.size(), 1u);
    EXPECT_EQ(text.Outputs[0].x, c.x) << "width " << c.width;
    EXPECT_EQ(text.Outputs[0].y, c.y) << "width " << c.width;
    EXPECT_EQ(random.asked, (std::vector<int>{7, 7}));
  }
}

TEST(CaptionPlacement, StyleIsSetBeforeMeasuringAndStays) {
  TImage stage(250, 200);
  FakeTextEngine text;
  stage.SetTextEngine(&text);
  TCanvas& canvas = stage.Canvas();
  canvas.Font.Color = clBlack;
  canvas.Font.Size = 9;
  canvas.Brush = {Rgb(255, 0, 0), TBrushStyle::bsClear};
  ScriptedRandom random;
  DrawCaption(canvas, kWhy, random);

  ASSERT_EQ(text.MeasuredWith.size(), 1u);
  EXPECT_EQ(text.MeasuredWith[0].Color, clGray);
  EXPECT_EQ(text.MeasuredWith[0].Size, 11);
  ASSERT_EQ(text.Outputs.size(), 1u);
  EXPECT_EQ(text.Outputs[0].text, kWhy);
  EXPECT_EQ(text.Outputs[0].font.Color, clGray);
  EXPECT_EQ(text.Outputs[0].font.Size, 11);
  EXPECT_EQ(text.Outputs[0].font.Name, TFont{}.Name);
  EXPECT_EQ(text.Outputs[0].brush.Color, clWhite);
  EXPECT_EQ(text.Outputs[0].brush.Style, TBrushStyle::bsSolid);
  EXPECT_EQ(canvas.Font.Color, clGray);
  EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsSolid);
}

// The frame's four jitter values come first, then the caption's x and y, and the caption goes
// over the frame just drawn.
TEST_F(Captions, CaptionTickDrawsFrameThenCaptionWithItsOwnRandomValues) {
  Press(5);
  scene.FrameTick = 1;  // the next tick shows bak1
  random.Queue({1, 2, 3, 4, 5, 6});
  scene.Timer1Timer();

  EXPECT_EQ(random.asked, (std::vector<int>{7, 7, 7, 7, 7, 7}));
  ASSERT_EQ(text.Outputs.size(), 1u);
  const FakeTextEngine::Drawn& drawn = text.Outputs[0];
  EXPECT_EQ(drawn.text, kSpell);
  EXPECT_EQ(drawn.x, CaptionLeft(17 * text.PerCharacter, 5));
  EXPECT_EQ(drawn.y, 186);
  EXPECT_EQ(drawn.stageMiddle, PictureColour("/cg/1.bmp"));
}

TEST_F(Captions, StepWithoutCaptionDrawsOnlyTheFrame) {
  Press(52);
  scene.Timer1Timer();
  EXPECT_TRUE(text.Outputs.empty());
  EXPECT_EQ(random.asked.size(), 4u);
}

struct ShownCase {
  int step;
  std::string_view shown;  // after one tick at that step
};

// What the stage shows follows the frames drawn: each frame wipes the last caption and carries its
// own step's one. From step 200 on nothing is drawn and the last frame stays.
TEST_F(Captions, TheCaptionShownIsTheOneOnTheLastFrame) {
  const ShownCase cases[] = {
      {0, {}},      {4, {}},  {5, kSpell},    {14, {}},  {15, kPinkAndBlue}, {19, kPinkAndBlue}, {20, {}},
      {53, kPishi}, {52, {}}, {120, kTheEnd}, {121, {}}, {199, {}},          {200, {}},
  };
  for (const ShownCase& c : cases) {
    scene.StepCount = c.step;
    scene.Timer1Timer();
    EXPECT_EQ(scene.CaptionShown(), c.shown) << "step " << c.step;
  }
}

// A press draws nothing: the caption changes with the next frame. Presses quicker than the ticks
// may pass the captionless steps before 200 unseen, and then the last caption stays on the stage.
TEST_F(Captions, PressesChangeTheCaptionShownOnlyAtTheNextFrame) {
  Press(14);
  scene.Timer1Timer();
  Press(1);
  EXPECT_EQ(scene.CaptionShown(), "");
  scene.Timer1Timer();
  EXPECT_EQ(scene.CaptionShown(), kPinkAndBlue);

  Press(120 - 15);
  scene.Timer1Timer();
  Press(80);
  ASSERT_EQ(scene.StepCount, 200);
  scene.Timer1Timer();
  EXPECT_EQ(scene.CaptionShown(), kTheEnd);
}

}  // namespace
}  // namespace powapon::testing
