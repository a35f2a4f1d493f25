#include "scene/copy_rect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace powapon {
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
  std::vector<std::string> source;
  TRect S;
  std::vector<std::string> dest;  // before the copy
  TRect D;
  std::vector<std::string> expected;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyRectTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRectTest, CopiesAsTheCaseSays) {
  const CopyCase& c = GetParam();
  const Bitmap source = FromRows(c.source);
  Bitmap dest = FromRows(c.dest);
  CopyRect(dest, c.D, source, c.S);
  EXPECT_EQ(ToRows(dest), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRectTest,
    ::testing::Values(
        CopyCase{"OneToOne", {"AB", "CD"}, {0, 0, 2, 2}, {"..", ".."}, {0, 0, 2, 2}, {"AB", "CD"}},
        CopyCase{"EnlargeRepeatsPixels", {"AB", "CD"}, {0, 0, 2, 2}, {"....", "....", "....", "...."}, {0, 0, 4, 4},
                 {"AABB", "AABB", "CCDD", "CCDD"}},
        CopyCase{"UnevenEnlargement", {"AB"}, {0, 0, 2, 1}, {"....."}, {0, 0, 5, 1}, {"AAABB"}},
        CopyCase{"NegativeSourceWidthMirrorsAcross", {"ABC"}, {3, 0, 0, 1}, {"..."}, {0, 0, 3, 1}, {"CBA"}},
        CopyCase{"NegativeDestWidthMirrorsAcross", {"ABC"}, {0, 0, 3, 1}, {"..."}, {3, 0, 0, 1}, {"CBA"}},
        CopyCase{"NegativeHeightMirrorsDown", {"AB", "CD"}, {0, 2, 2, 0}, {"..", ".."}, {0, 0, 2, 2}, {"CD", "AB"}},
        CopyCase{"BothNegativeTurnsHalfway", {"AB", "CD"}, {2, 2, 0, 0}, {"..", ".."}, {0, 0, 2, 2}, {"DC", "BA"}},
        CopyCase{"BothExtentsNegativeIsNoMirror", {"ABC"}, {3, 0, 0, 1}, {"..."}, {3, 0, 0, 1}, {"ABC"}},
        CopyCase{"MirroredPartOfARow", {"ABCDE"}, {4, 0, 1, 1}, {"......"}, {0, 0, 6, 1}, {"DDCCBB"}},
        CopyCase{"ZeroSourceWidthDrawsNothing", {"AB"}, {1, 0, 1, 1}, {"XY"}, {0, 0, 2, 1}, {"XY"}},
        CopyCase{"ZeroSourceHeightDrawsNothing", {"AB"}, {0, 0, 2, 0}, {"XY"}, {0, 0, 2, 1}, {"XY"}},
        CopyCase{"ZeroDestWidthDrawsNothing", {"AB"}, {0, 0, 2, 1}, {"XY"}, {1, 0, 1, 1}, {"XY"}},
        CopyCase{"ZeroDestHeightDrawsNothing", {"AB"}, {0, 0, 2, 1}, {"XY"}, {0, 1, 2, 1}, {"XY"}},
        CopyCase{"OverhangIsClipped", {"AB", "CD"}, {0, 0, 2, 2}, {"..", ".."}, {-1, -1, 3, 3}, {"AB", "CD"}},
        CopyCase{"ClippedOnTheFarSide", {"AB"}, {0, 0, 2, 1}, {"XYZ"}, {1, 0, 5, 1}, {"XAA"}},
        CopyCase{"EntirelyOutsideDrawsNothing", {"AB"}, {0, 0, 2, 1}, {"XY"}, {5, 0, 7, 1}, {"XY"}},
        CopyCase{"SourceBeyondItsBitmapReadsWhite", {"AB"}, {0, 0, 4, 1}, {"XXXX"}, {0, 0, 4, 1}, {"AB.."}},
        CopyCase{"PartOfTheDestinationOnly", {"A"}, {0, 0, 1, 1}, {"XXX", "XXX"}, {1, 0, 2, 1}, {"XAX", "XXX"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A copy of a bitmap onto itself reads the source as it was before the copy: a naive left-to-right
// copy would read pixels it had already overwritten and smear the first one over the whole row.
TEST(CopyRectOntoItself, ReadsTheSourceAsBeforeTheCopy) {
  Bitmap stage = FromRows({"ABCD"});
  CopyRect(stage, {0, 0, 4, 1}, stage, {0, 0, 2, 1});
  EXPECT_EQ(ToRows(stage), (std::vector<std::string>{"AABB"}));
}

TEST(CopyRectOntoItself, MirroredOverlapReadsTheOldPixels) {
  Bitmap stage = FromRows({"ABCD", "EFGH"});
  CopyRect(stage, {0, 0, 4, 2}, stage, {4, 2, 0, 0});
  EXPECT_EQ(ToRows(stage), (std::vector<std::string>{"HGFE", "DCBA"}));
}

}  // namespace
}  // namespace powapon
