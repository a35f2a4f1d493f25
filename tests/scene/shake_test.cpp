/*
 * Drives the stage shake through Timer2Timer and checks its count, its random source rectangle and
 * the stretched result. Setting ShakeTick to 1 arms a run of seven frames, each of which picks a
 * rectangle from five random values and copies that part of the stage over the whole stage. The
 * random values are queued before the tick, so each rectangle is known in advance, and a stage
 * painted with its own coordinates shows where each pixel came from.
 */
#include "scene/shake.h"

#include <set>

#include "scene_fixture.h"

namespace powapon::testing {
namespace {

using ShakeEffect = SceneTest;

// ShakeTick 0 means idle: a tick then neither counts up nor uses a random value.
TEST_F(ShakeEffect, IdleShakeTickDrawsNothingAndDrawsNoRandom) {
  const int& changes = CountStageChanges();
  scene.Timer2Timer();
  EXPECT_EQ(scene.ShakeTick, 0);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(random.asked.empty());
  EXPECT_FALSE(scene.cg.HasPicture());
}

TEST_F(ShakeEffect, ArmingGivesSevenFramesAndTheLastTickResetsTheCount) {
  const int& changes = CountStageChanges();
  scene.ShakeTick = 1;
  // The count after each tick: the frame drawn at 7 is the last and returns it to 0, so the eighth
  // tick below draws nothing.
  const int after[] = {2, 3, 4, 5, 6, 7, 0};
  for (int i = 0; i < 7; ++i) {
    scene.Timer2Timer();
    EXPECT_EQ(scene.ShakeTick, after[i]);
    EXPECT_EQ(changes, i + 1) << "frame " << i + 1;
  }
  scene.Timer2Timer();
  EXPECT_EQ(changes, 7);
}

TEST_F(ShakeEffect, RearmingARunningShakeStartsSevenFramesOver) {
  const int& changes = CountStageChanges();
  scene.ShakeTick = 1;
  for (int i = 0; i < 3; ++i) scene.Timer2Timer();
  ASSERT_EQ(scene.ShakeTick, 4);
  // Three frames are already drawn, so starting over gives 3 + 7 = 10 changes; 20 ticks are more
  // than enough to run the shake out.
  scene.ShakeTick = 1;
  for (int i = 0; i < 20; ++i) scene.Timer2Timer();
  EXPECT_EQ(changes, 3 + 7);
}

struct SourceCase {
  const char* name;
  std::vector<int> values;  // Random(2), then Bottom, Right, Top, Left
  TRect source;
  std::vector<int> asked;
};

// The first value picks the kind. The middle zoom moves each edge inwards from {50, 30, 200, 170}:
// values 1, 2, 3, 4 give Bottom 170 - 1, Right 200 - 2, Top 30 + 3 and Left 50 + 4. The wide kind
// takes the values as the edges themselves, so Right may lie left of Left. The order of the draws
// matters, as the queued values are handed out in turn.
TEST(ShakeSource, RectangleFromTheRandomValuesInOrderBottomRightTopLeft) {
  const std::vector<int> zoom = {2, 12, 20, 12, 20};
  const std::vector<int> wide = {2, 200, 250, 90, 120};
  const SourceCase cases[] = {
      {"middle zoom, all 0", {0, 0, 0, 0, 0}, {50, 30, 200, 170}, zoom},
      {"middle zoom, all highest", {0, 11, 19, 11, 19}, {69, 41, 181, 159}, zoom},
      {"middle zoom, distinct", {0, 1, 2, 3, 4}, {54, 33, 198, 169}, zoom},
      {"wide, mirrored across", {1, 199, 20, 89, 100}, {100, 89, 20, 199}, wide},
      {"wide, all highest", {1, 199, 249, 89, 119}, {119, 89, 249, 199}, wide},
  };
  for (const SourceCase& c : cases) {
    ScriptedRandom random;
    for (int v : c.values) random.Queue({v});
    EXPECT_EQ(ShakeSource(random), c.source) << c.name;
    EXPECT_EQ(random.asked, c.asked) << c.name;
  }
}

// A stage whose every pixel tells where it came from: red is the column, green the row.
Bitmap Coordinates() {
  Bitmap stage(250, 200, clWhite);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 250; ++x) stage.Row(y)[x] = Rgb(x, y, 0);
  }
  return stage;
}
// Undoes the colouring of Coordinates. Columns up to 249 and rows up to 199 each fit in one colour
// byte, so no position is ambiguous.
int ColumnOf(TColor c) { return int((c >> 16) & 0xFF); }
int RowOf(TColor c) { return int((c >> 8) & 0xFF); }

struct FrameCase {
  const char* name;
  std::vector<int> values;
  // These are inclusive, while a rectangle's far edge is not: Left 50 and Right 200 show columns
  // 50 to 199, and mirrored, Left 100 and Right 20 show 99 down to 20.
  int firstColumn, lastColumn;  // the source columns shown at the stage's left and right edge
  int firstRow, lastRow;        // and at its top and bottom edge
};

// A frame stretches the chosen part of the stage over all of it, every source column and row in
// order (or reversed where mirrored) and none left out.
TEST_F(ShakeEffect, ShakeFrameStretchesItsSourceOverTheWholeStage) {
  const FrameCase cases[] = {
      {"middle zoom", {0, 0, 0, 0, 0}, 50, 199, 30, 169},
      {"wide with Right 20 and Left 100: mirrored across", {1, 199, 20, 0, 100}, 99, 20, 0, 198},
      {"wide with Bottom above Top: mirrored down", {1, 10, 240, 80, 40}, 40, 239, 79, 10},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    scene.cg.SetPicture(Coordinates());
    for (int v : c.values) random.Queue({v});
    // Arms anew for each case, so that one tick draws exactly the frame of the queued values.
    scene.ShakeTick = 1;
    scene.Timer2Timer();

    const Bitmap& stage = scene.cg.CanvasBitmap();
    // Multiplying by the direction lets one >= 0 check serve both normal and mirrored copies.
    // Neighbours may be equal, since stretching repeats columns.
    const int columnStep = c.lastColumn > c.firstColumn ? 1 : -1;
    std::set<int> columns;
    for (int x = 0; x < 250; ++x) {
      const int column = ColumnOf(stage.At(x, 0));
      columns.insert(column);
      if (x > 0) {
        EXPECT_GE((column - ColumnOf(stage.At(x - 1, 0))) * columnStep, 0) << "column " << x;
      }
      for (int y = 1; y < 200; ++y) ASSERT_EQ(ColumnOf(stage.At(x, y)), column) << x << "," << y;
    }
    EXPECT_EQ(ColumnOf(stage.At(0, 0)), c.firstColumn);
    EXPECT_EQ(ColumnOf(stage.At(249, 0)), c.lastColumn);
    // With the ends right and the order kept, the number of distinct columns shows that none was
    // skipped: 50 to 199 must give 150.
    EXPECT_EQ(int(columns.size()), std::abs(c.lastColumn - c.firstColumn) + 1);

    const int rowStep = c.lastRow > c.firstRow ? 1 : -1;
    std::set<int> rows;
    for (int y = 0; y < 200; ++y) {
      rows.insert(RowOf(stage.At(0, y)));
      if (y > 0) {
        EXPECT_GE((RowOf(stage.At(0, y)) - RowOf(stage.At(0, y - 1))) * rowStep, 0) << "row " << y;
      }
    }
    EXPECT_EQ(RowOf(stage.At(0, 0)), c.firstRow);
    EXPECT_EQ(RowOf(stage.At(0, 199)), c.lastRow);
    EXPECT_EQ(int(rows.size()), std::abs(c.lastRow - c.firstRow) + 1);
  }
}

TEST_F(ShakeEffect, EmptyShakeSourceLeavesTheStageUnchanged) {
  const std::vector<int> cases[] = {
      {1, 150, 60, 10, 60},  // Right equal to Left
      {1, 40, 200, 40, 10},  // Bottom equal to Top
  };
  for (const std::vector<int>& values : cases) {
    scene.cg.SetPicture(Coordinates());
    for (int v : values) random.Queue({v});
    scene.ShakeTick = 1;
    scene.Timer2Timer();
    // The frame still counts although its rectangle has no width or no height and nothing is
    // drawn.
    EXPECT_EQ(scene.ShakeTick, 2);
    EXPECT_TRUE(scene.cg.CanvasBitmap().Pixels == Coordinates().Pixels);
  }
}

}  // namespace
}  // namespace powapon::testing
