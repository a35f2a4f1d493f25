#pragma once

#include <QWidget>
#include <chrono>
#include <memory>
#include <string>

#include "app/message_boxes.h"
#include "app/unit1.h"
#include "desktop/qt_bitmap_decoder.h"
#include "desktop/qt_text_engine.h"
#include "music/media_player.h"
#include "scene/random.h"

class QTimer;

namespace powapon {

class BitBtn;
class StageView;

// What the window is built with; tests put their own in.
struct FormParts {
  std::string ProgramFolder;
  RandomSource* Random;
  MessageBoxes* Boxes;
  std::unique_ptr<TMediaPlayer> MediaPlayer;
};

// The main window: the stage above the button "なんでもまほう！". It builds the components and
// hands each of their events to the handler of the same name in Unit1, which holds what they do.
class TForm1 final : public QWidget, private FormWindow {
 public:
  explicit TForm1(FormParts parts);
  ~TForm1() override;

  // Runs FormCreate. Call once, before the window is shown.
  void Create();
  // The desktop session ends or the process is told to terminate: the program ends at once,
  // without the closing message and without saving.
  void EndSession();
  bool SessionEnded() const { return unit1_.SessionEnded(); }
  // The user has closed the window: FormClose ran to its end.
  bool Closed() const { return closed_; }

  Unit1& unit1() { return unit1_; }
  Scene& scene() { return unit1_.scene; }

  // Components
  StageView* cg;
  BitBtn* BitBtn1;
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* Timer3;
  std::unique_ptr<TMediaPlayer> mid_p;

  // Event handlers; the close request is closeEvent, which runs FormClose.
  void BitBtn1Click();
  void Timer1Timer();
  void Timer2Timer();
  void cgClick();
  void mid_pNotify();
  void Timer3Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool Visible() const override { return isVisible(); }
  void DisableTimer3() override;
  std::chrono::nanoseconds SinceTimersStarted() const override;
  void EnableTimer1(std::chrono::milliseconds untilNextTick) override;
  void DisableTimer1() override;
  void RunTimer2(bool run) override;

  QtTextEngine text_;
  QtBitmapDecoder decoder_;
  Unit1 unit1_;
  std::chrono::steady_clock::time_point timersStarted_;
  bool closed_ = false;
};

}  // namespace powapon
