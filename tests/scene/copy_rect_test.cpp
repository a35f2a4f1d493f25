// The stretched copy: every pixel where the mapping says, mirrored, clipped, and onto itself.
#include "scene/copy_rect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace powapon::testing {
namespace {

// Bitmaps written as rows of letters, one colour per letter; "." is white.
TColor Colour(char c) { return c == '.' ? clWhite : Rgb(c, c, c); }

Bitmap FromRows(const std::vector<std::string>& rows) {
  Bitmap b(int(rows[0].size()), int(rows.size()), clWhite);
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x) b.Row(y)[x] = Colour(rows[y][x]);
  return b;
}

std::vector<std::string> ToRows(const Bitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height; ++y) {
    std::string row;
    for (int x = 0; x < b.Width; ++x) row += b.At(x, y) == clWhite ? '.' : char(b.At(x, y) & 0xFF);
    rows.push_back(row);
  }
  return rows;
}

struct CopyCase {
  const char* name;
  std::vector<std::string> source;  // empty: the copy reads the destination itself
  TRect S;
  std::vector<std::string> dest;  // before the copy
  TRect D;
  std::vector<std::string> expected;
};

const CopyCase kCopyCases[] = {
    {"OneToOne", {"AB", "CD"}, {0, 0, 2, 2}, {"..", ".."}, {0, 0, 2, 2}, {"AB", "CD"}},
    {"EnlargeRepeatsPixels",
     {"AB", "CD"},
     {0, 0, 2, 2},
     {"....", "....", "....", "...."},
     {0, 0, 4, 4},
     {"AABB", "AABB", "CCDD", "CCDD"}},
    {"UnevenEnlargement", {"AB"}, {0, 0, 2, 1}, {"....."}, {0, 0, 5, 1}, {"AAABB"}},
    {"WideEnlargement",
     {"ABCDEFGHIJ"},
     {0, 0, 10, 1},
     {"...................."},
     {0, 0, 20, 1},
     {"AABBCCDDEEFFGGHHIIJJ"}},
    {"WideMirroredAcross",
     {"ABCDEFGHIJKLMNOP"},
     {16, 0, 0, 1},
     {"................"},
     {0, 0, 16, 1},
     {"PONMLKJIHGFEDCBA"}},
    {"WidePartOfARowWithJitter",
     {"ABCDEFGHIJ"},
     {2, 0, 10, 1},
     {"XXXXXXXXXXXXXXXXXXXX"},
     {-1, 0, 17, 1},
     {"CCDDEEFFGGGHHIIJJXXX"}},
    {"NegativeSourceWidthMirrorsAcross", {"ABC"}, {3, 0, 0, 1}, {"..."}, {0, 0, 3, 1}, {"CBA"}},
    {"NegativeDestWidthMirrorsAcross", {"ABC"}, {0, 0, 3, 1}, {"..."}, {3, 0, 0, 1}, {"CBA"}},
    {"NegativeHeightMirrorsDown", {"AB", "CD"}, {0, 2, 2, 0}, {"..", ".."}, {0, 0, 2, 2}, {"CD", "AB"}},
    {"BothNegativeTurnsHalfway", {"AB", "CD"}, {2, 2, 0, 0}, {"..", ".."}, {0, 0, 2, 2}, {"DC", "BA"}},
    {"BothExtentsNegativeIsNoMirror", {"ABC"}, {3, 0, 0, 1}, {"..."}, {3, 0, 0, 1}, {"ABC"}},
    {"MirroredPartOfARow", {"ABCDE"}, {4, 0, 1, 1}, {"......"}, {0, 0, 6, 1}, {"DDCCBB"}},
    {"ZeroSourceWidthDrawsNothing", {"AB"}, {1, 0, 1, 1}, {"XY"}, {0, 0, 2, 1}, {"XY"}},
    {"ZeroSourceHeightDrawsNothing", {"AB"}, {0, 0, 2, 0}, {"XY"}, {0, 0, 2, 1}, {"XY"}},
    {"ZeroDestWidthDrawsNothing", {"AB"}, {0, 0, 2, 1}, {"XY"}, {1, 0, 1, 1}, {"XY"}},
    {"ZeroDestHeightDrawsNothing", {"AB"}, {0, 0, 2, 1}, {"XY"}, {0, 1, 2, 1}, {"XY"}},
    {"OverhangIsClipped", {"AB", "CD"}, {0, 0, 2, 2}, {"..", ".."}, {-1, -1, 3, 3}, {"AB", "CD"}},
    {"ClippedOnTheFarSide", {"AB"}, {0, 0, 2, 1}, {"XYZ"}, {1, 0, 5, 1}, {"XAA"}},
    {"EntirelyOutsideDrawsNothing", {"AB"}, {0, 0, 2, 1}, {"XY"}, {5, 0, 7, 1}, {"XY"}},
    {"SourceBeyondItsBitmapReadsWhite", {"AB"}, {0, 0, 4, 1}, {"XXXX"}, {0, 0, 4, 1}, {"AB.."}},
    {"PartOfTheDestinationOnly", {"A"}, {0, 0, 1, 1}, {"XXX", "XXX"}, {1, 0, 2, 1}, {"XAX", "XXX"}},
    // Onto itself the source is read as it was before the copy: a naive left-to-right copy would
    // read pixels it had already overwritten and smear the first one over the whole row.
    {"OntoItselfReadsTheOldPixels", {}, {0, 0, 2, 1}, {"ABCD"}, {0, 0, 4, 1}, {"AABB"}},
    {"OntoItselfMirroredOverlap", {}, {4, 2, 0, 0}, {"ABCD", "EFGH"}, {0, 0, 4, 2}, {"HGFE", "DCBA"}},
    {"OntoItselfWide", {}, {2, 0, 12, 1}, {"ABCDEFGHIJKLMNOP"}, {0, 0, 16, 1}, {"CCDDEFFGHHIIJKKL"}},
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyRectCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRectCases, CopiesAsTheCaseSays) {
  const CopyCase& c = GetParam();
  Bitmap dest = FromRows(c.dest);
  if (c.source.empty()) {
    CopyRect(dest, c.D, dest, c.S);
  } else {
    CopyRect(dest, c.D, FromRows(c.source), c.S);
  }
  EXPECT_EQ(ToRows(dest), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CopyRectCases, ::testing::ValuesIn(kCopyCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

Bitmap Noise(int width, int height, std::mt19937& engine) {
  Bitmap bitmap(width, height, clWhite);
  for (TColor& c : bitmap.Pixels) c = 0xFF000000u | (engine() & 0xFFFFFF);
  return bitmap;
}

// The source coordinate a destination coordinate shows, one pixel at a time: counted from the
// rectangle's origin in the direction of its extent, the i-th covered coordinate of the
// destination shows the floor(i * |s| / |d|)-th of the source, counted the same way.
int SourceOf(int x, int destOrigin, int d, int srcOrigin, int s) {
  const long long i = d > 0 ? x - destOrigin : destOrigin - 1 - x;
  const long long j = i * std::abs(s) / std::abs(d);
  return int(s > 0 ? srcOrigin + j : srcOrigin - 1 - j);
}

bool Covers(int x, int origin, int d) { return d > 0 ? x >= origin && x < origin + d : x >= origin + d && x < origin; }

Bitmap Reference(const Bitmap& dest, const TRect& D, const Bitmap& src, const TRect& S) {
  Bitmap out = dest;
  if (D.Width() == 0 || D.Height() == 0 || S.Width() == 0 || S.Height() == 0) return out;
  for (int y = 0; y < dest.Height; ++y) {
    for (int x = 0; x < dest.Width; ++x) {
      if (!Covers(x, D.Left, D.Width()) || !Covers(y, D.Top, D.Height())) continue;
      const int sx = SourceOf(x, D.Left, D.Width(), S.Left, S.Width());
      const int sy = SourceOf(y, D.Top, D.Height(), S.Top, S.Height());
      out.Row(y)[x] = src.Contains(sx, sy) ? src.At(sx, sy) : clWhite;
    }
  }
  return out;
}

std::string Describe(const TRect& D, const TRect& S) {
  return "D " + std::to_string(D.Left) + "," + std::to_string(D.Top) + "," + std::to_string(D.Right) + "," +
         std::to_string(D.Bottom) + " S " + std::to_string(S.Left) + "," + std::to_string(S.Top) + "," +
         std::to_string(S.Right) + "," + std::to_string(S.Bottom);
}

struct Shape {
  int width, height;
};

// Every pixel as the mapping above says, for the copies the program makes (a slot over the stage,
// the stage over itself) and for random ones: mirrored, empty, shrinking, reaching past the edges
// of either bitmap (where the source reads white), from sources narrower than a few pixels.
TEST(CopyRectMapping, EveryPixelFollowsTheMapping) {
  std::mt19937 engine(99);
  const TRect fixed[][2] = {
      {{0, 0, 250, 200}, {0, 0, 50, 40}},      // slot 5 times enlarged
      {{-6, -6, 256, 206}, {0, 0, 50, 40}},    // slot with the most jitter
      {{0, 0, 250, 200}, {59, 35, 190, 165}},  // middle zoom
      {{0, 0, 250, 200}, {100, 20, 20, 180}},  // mirrored across
      {{0, 0, 250, 200}, {10, 150, 240, 30}},  // mirrored down
      {{250, 200, 0, 0}, {0, 0, 50, 40}},      // half a turn by the destination
  };
  const Shape sources[] = {{50, 40}, {49, 33}, {250, 200}, {3, 2}, {9, 7}};
  for (int i = 0; i < 600; ++i) {
    const Shape shape = sources[i % std::size(sources)];
    const Bitmap src = Noise(shape.width, shape.height, engine);
    const Bitmap before = Noise(250, 200, engine);
    TRect D, S;
    if (i < int(std::size(fixed))) {
      D = fixed[i][0];
      S = fixed[i][1];
    } else {
      std::uniform_int_distribution<int> destAcross(-60, 310), destDown(-60, 260);
      std::uniform_int_distribution<int> srcAcross(-10, shape.width + 10), srcDown(-10, shape.height + 10);
      D = {destAcross(engine), destDown(engine), destAcross(engine), destDown(engine)};
      S = {srcAcross(engine), srcDown(engine), srcAcross(engine), srcDown(engine)};
    }
    Bitmap dest = before;
    CopyRect(dest, D, src, S);
    ASSERT_TRUE(dest.Pixels == Reference(before, D, src, S).Pixels) << "case " << i << ": " << Describe(D, S);
  }
}

// Copying the stage onto itself reads the source as it was before the copy, wherever source and
// destination overlap: the shake's zooms and mirrored rectangles, rows that feed themselves,
// destinations smaller than the stage, and random rectangles anywhere.
TEST(CopyRectMapping, OntoItselfReadsTheSourceAsItWasBefore) {
  std::mt19937 engine(1234);
  std::uniform_int_distribution<int> across(-60, 310), down(-60, 260);
  std::uniform_int_distribution<int> left(0, 119), top(0, 89), right(0, 249), bottom(0, 199);
  const TRect fixed[][2] = {
      {{0, 0, 250, 200}, {59, 35, 190, 165}},    // middle zoom
      {{0, 0, 250, 200}, {100, 10, 20, 190}},    // mirrored across
      {{0, 0, 250, 200}, {10, 150, 240, 30}},    // mirrored down
      {{0, 0, 250, 200}, {0, 0, 250, 200}},      // onto itself 1:1
      {{20, 20, 200, 180}, {30, 40, 150, 140}},  // part of the stage over a larger part
      {{0, 0, 250, 200}, {0, 0, 125, 100}},      // the top left quarter: row 0 feeds itself
  };
  for (int i = 0; i < 400; ++i) {
    TRect D = {0, 0, 250, 200}, S;
    if (i < int(std::size(fixed))) {
      D = fixed[i][0];
      S = fixed[i][1];
    } else if (i % 2 == 0) {
      S = {left(engine), top(engine), right(engine), bottom(engine)};  // as the shake draws them
    } else {
      D = {across(engine), down(engine), across(engine), down(engine)};
      S = {across(engine), down(engine), across(engine), down(engine)};
    }
    Bitmap stage = Noise(250, 200, engine);
    const Bitmap before = stage;
    CopyRect(stage, D, stage, S);
    ASSERT_TRUE(stage.Pixels == Reference(before, D, before, S).Pixels) << "case " << i << ": " << Describe(D, S);
  }
}

}  // namespace
}  // namespace powapon::testing
