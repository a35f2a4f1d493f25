#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/bit_btn.h"

namespace powapon::testing {
namespace {

// The button keeps a picture of each look it has drawn; it must still look exactly like a plain
// push button in every state it goes through, in any order, and never show a stale picture.
QImage Look(QPushButton& button) { return button.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// The largest difference of any colour channel between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int largest = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift : {0, 8, 16, 24}) {
        const int channelA = int((a.pixel(x, y) >> shift) & 0xFF);
        const int channelB = int((b.pixel(x, y) >> shift) & 0xFF);
        largest = std::max(largest, std::abs(channelA - channelB));
      }
  return largest;
}

TEST(BitBtnLook, LooksLikeAPlainPushButtonInEveryState) {
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(13);
  font.setBold(true);
  font.setItalic(true);
  BitBtn ours(QStringLiteral("なんでもまほう！"));
  QPushButton plain(QStringLiteral("なんでもまほう！"));
  for (QPushButton* button : {static_cast<QPushButton*>(&ours), &plain}) {
    button->setFont(font);
    button->resize(249, 37);
  }
  const struct {
    const char* state;
    std::function<void(QPushButton&)> change;
  } steps[] = {
      {"up", [](QPushButton&) {}},
      {"down", [](QPushButton& b) { b.setDown(true); }},
      {"up again", [](QPushButton& b) { b.setDown(false); }},
      {"disabled", [](QPushButton& b) { b.setEnabled(false); }},
      {"enabled", [](QPushButton& b) { b.setEnabled(true); }},
      {"other text", [](QPushButton& b) { b.setText(QStringLiteral("OK")); }},
      {"other font", [](QPushButton& b) { b.setFont(QFont(QStringLiteral("IPAPGothic"), 9)); }},
      {"wider", [](QPushButton& b) { b.resize(300, 37); }},
  };
  for (const auto& step : steps) {
    step.change(ours);
    step.change(plain);
    EXPECT_EQ(LargestDifference(Look(ours), Look(plain)), 0) << step.state;
  }
}

}  // namespace
}  // namespace powapon::testing
