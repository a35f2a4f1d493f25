#include "app/tform1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QShowEvent>
#include <QTimer>
#include <exception>

#include "app/bit_btn.h"
#include "app/form_texts.h"
#include "app/stage_view.h"
#include "app/x11_window.h"
#include "music/play_music.h"

namespace powapon {

TForm1::TForm1(FormParts parts)
    : mid_p(std::move(parts.MediaPlayer)),
      programFolder_(std::move(parts.ProgramFolder)),
      random_(*parts.Random),
      boxes_(*parts.Boxes),
      scene_(programFolder_, random_, text_, *this) {
  setWindowTitle(QString::fromUtf8(kFormCaption));
  // A fixed dialog frame with the close button alone.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  // The icon is given once the event loop runs: decoding its four sizes and handing them to the
  // X server would otherwise hold back the window's first showing by some 20 ms.
  QTimer::singleShot(0, this, [this] {
    QIcon icon;
    for (const int size : {32, 64, 128, 256})
      icon.addFile(QStringLiteral(":/hicolor/%1x%1/apps/powapon.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
  });
  setFixedSize(251, 239);
  // The window's own top-left corner, frame included, wherever the window manager draws its frame.
  move(277, 128);

  cg = new StageView(scene_.cg, this);
  cg->setGeometry(0, 0, 250, 200);
  cg->OnClick = [this] { cgClick(); };
  scene_.cg.OnChange = [this] { cg->update(); };

  BitBtn1 = new BitBtn(QString::fromUtf8(kButtonCaption), this);
  BitBtn1->setGeometry(0, 200, 249, 37);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(13);
  font.setBold(true);
  font.setItalic(true);
  BitBtn1->setFont(font);
  BitBtn1->setFocus();
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

  mid_p->OnNotify = [this] { mid_pNotify(); };

  // The timers count from the moment the window exists, before FormCreate; Timer2 only once a
  // shake is armed, as it has nothing to do before.
  Timer1 = new QTimer(this);
  // Timer1 and Timer3 keep exact time from one start, so that every Timer3 tick falls on a Timer1
  // tick and wakes the program once for both.
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(150);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer2 = new QTimer(this);
  Timer2->setTimerType(Qt::PreciseTimer);
  Timer2->setInterval(5);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  Timer3 = new QTimer(this);
  Timer3->setTimerType(Qt::PreciseTimer);
  Timer3->setInterval(300);
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
  Timer1->start();
  Timer3->start();
}

// The media player goes first, so the tune ends with the window.
TForm1::~TForm1() { mid_p.reset(); }

template <class Handler>
bool TForm1::Handle(Handler&& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    boxes_.ShowErrorReport(error.what());
    return false;
  }
}

void TForm1::Create() {
  Handle([this] { FormCreate(); });
}

void TForm1::EndSession() {
  sessionEnded_ = true;
  QCoreApplication::exit(0);
}

void TForm1::FormCreate() {
  random_.Randomize();
  LoadData();
  PlayMusic("uu.mid");
  scene_.LoadPicture(scene_.bak1, "/cg/t1.bmp");
  scene_.LoadPicture(scene_.bak2, "/cg/t2.bmp");
  scene_.LoadPicture(scene_.bak3, "/cg/t3.bmp");
  scene_.LoadPicture(scene_.bak4, "/cg/t4.bmp");
}

void TForm1::showEvent(QShowEvent* event) {
  // The native window exists now and is not mapped yet.
  if (!event->spontaneous()) FinishX11Window(*this, QString::fromUtf8(kApplicationTitle));
  QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  closed_ = Handle([this] { FormClose(); });
  if (closed_) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::FormClose() {
  boxes_.ShowMessage(kClosingMessages[random_.Random(6)]);
  // An end notice while the message was open ends the program without the save.
  if (sessionEnded_) return;
  SaveData();
}

void TForm1::cgClick() {
  Handle([this] { boxes_.ShowMessage(kCredits); });
}

void TForm1::BitBtn1Click() {
  Handle([this] { scene_.BitBtn1Click(); });
  RunTimersWithWork();
}

void TForm1::Timer1Timer() {
  Handle([this] { scene_.Timer1Timer(); });
}

void TForm1::Timer2Timer() {
  Handle([this] { scene_.Timer2Timer(); });
  RunTimersWithWork();
}

// A press arms the shake and moves the story on; the seventh shake frame ends the shake. A timer
// runs only while its ticks can change something, so the program sleeps when nothing can. A
// running Timer2 is not restarted by a new arming: its frames keep their pace.
void TForm1::RunTimersWithWork() {
  if (scene_.Timer2HasWork() != Timer2->isActive()) {
    if (scene_.Timer2HasWork()) {
      Timer2->start();
    } else {
      Timer2->stop();
    }
  }
  if (!scene_.Timer1HasWork()) Timer1->stop();
}

void TForm1::Timer3Timer() {
  Handle([this] { scene_.Timer3Timer(); });
}

void TForm1::mid_pNotify() { powapon::mid_pNotify(*mid_p, isVisible()); }

void TForm1::LoadData() { powapon::LoadData(programFolder_, data_); }

void TForm1::SaveData() { powapon::SaveData(programFolder_, data_); }

void TForm1::PlayMusic(const std::string& Name) { powapon::PlayMusic(*mid_p, programFolder_, Name); }

void TForm1::DisableTimer3() { Timer3->stop(); }

}  // namespace powapon
