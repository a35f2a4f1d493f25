#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "app/message_boxes.h"
#include "data/profile.h"
#include "music/media_player.h"
#include "scene/qt_text_engine.h"
#include "scene/random.h"
#include "scene/scene.h"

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

// The main window: the stage above the button "なんでもまほう！". Every behaviour is a handler
// below; an error that leaves a handler is shown in the error report and the program goes on.
class TForm1 final : public QWidget, private SceneHost {
 public:
  explicit TForm1(FormParts parts);
  ~TForm1() override;

  // Runs FormCreate with the error report around it. Call once, before the window is shown.
  void Create();
  // The desktop session ends or the process is told to terminate: the program ends at once,
  // without the closing message and without saving.
  void EndSession();
  bool SessionEnded() const { return sessionEnded_; }
  // The user has closed the window: FormClose ran to its end.
  bool Closed() const { return closed_; }

  Scene& scene() { return scene_; }
  DataFiles& data() { return data_; }

  // Components
  StageView* cg;
  BitBtn* BitBtn1;
  QTimer* Timer1;
  QTimer* Timer2;
  QTimer* Timer3;
  std::unique_ptr<TMediaPlayer> mid_p;

  // Event handlers
  void FormCreate();
  void FormClose();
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
  void LoadData();
  void SaveData();
  void PlayMusic(const std::string& Name) override;
  void DisableTimer3() override;
  void RunTimersWithWork();

  // Runs a handler; an error that leaves it is shown in the error report.
  template <class Handler>
  bool Handle(Handler&& handler);

  std::string programFolder_;
  RandomSource& random_;
  MessageBoxes& boxes_;
  QtTextEngine text_;
  Scene scene_;
  DataFiles data_;
  bool sessionEnded_ = false;
  bool closed_ = false;
};

}  // namespace powapon
