#include "desktop/tform1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QShowEvent>
#include <QTimer>

#include "app/form_layout.h"
#include "app/form_texts.h"
#include "app/unit1_timer1_catch_up.h"
#include "desktop/bit_btn.h"
#include "desktop/stage_view.h"
#include "desktop/x11_window.h"

namespace powapon {
namespace {

QRect Geometry(const FormRect& rect) { return QRect(rect.Left, rect.Top, rect.Width, rect.Height); }

}  // namespace

TForm1::TForm1(FormParts parts)
    : mid_p(std::move(parts.MediaPlayer)),
      unit1_({std::move(parts.ProgramFolder), *parts.Random, *parts.Boxes, *mid_p, text_, decoder_, *this}) {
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
  setFixedSize(kClientWidth, kClientHeight);
  // The window's own top-left corner, frame included, wherever the window manager draws its frame.
  move(kFormLeft, kFormTop);

  cg = new StageView(unit1_.scene.cg, this);
  cg->setGeometry(Geometry(kStageRect));
  cg->OnClick = [this] { cgClick(); };
  unit1_.scene.cg.OnChange = [this] { cg->update(); };

  BitBtn1 = new BitBtn(QString::fromUtf8(kButtonCaption), this);
  BitBtn1->setGeometry(Geometry(kButtonRect));
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(kButtonFont.PixelSize);
  font.setBold(kButtonFont.Bold);
  font.setItalic(kButtonFont.Italic);
  BitBtn1->setFont(font);
  BitBtn1->setFocus();
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

  mid_p->OnNotify = [this] { mid_pNotify(); };

  // The timers count from the moment the window exists, before FormCreate. Timer1 sleeps until the
  // first press and Timer2 until a shake is armed, as neither has anything to do before; Timer1
  // then wakes on the grid it would have kept from here. Timer1 and Timer3 keep exact time.
  Timer1 = new QTimer(this);
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(kTimer1Interval);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer2 = new QTimer(this);
  Timer2->setTimerType(Qt::PreciseTimer);
  Timer2->setInterval(kTimer2Interval);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  Timer3 = new QTimer(this);
  Timer3->setTimerType(Qt::PreciseTimer);
  Timer3->setInterval(kTimer3Interval);
  connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
  timersStarted_ = std::chrono::steady_clock::now();
  Timer3->start();
}

// The media player goes first, so the tune ends with the window.
TForm1::~TForm1() { mid_p.reset(); }

void TForm1::Create() { unit1_.FormCreate(); }

void TForm1::EndSession() {
  unit1_.EndSession();
  QCoreApplication::exit(0);
}

void TForm1::showEvent(QShowEvent* event) {
  // The native window exists now and is not mapped yet.
  if (!event->spontaneous()) FinishX11Window(*this, QString::fromUtf8(kApplicationTitle));
  QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  closed_ = unit1_.FormClose();
  if (closed_) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::cgClick() { unit1_.cgClick(); }

void TForm1::BitBtn1Click() { unit1_.BitBtn1Click(); }

void TForm1::Timer1Timer() {
  // The first tick after the wake-up: from here on the ticks come every interval.
  if (Timer1->intervalAsDuration() != kTimer1Interval) Timer1->setInterval(kTimer1Interval);
  unit1_.Timer1Timer();
  cg->ShowCaption(unit1_.scene.CaptionShown());
}

void TForm1::Timer2Timer() { unit1_.Timer2Timer(); }

void TForm1::Timer3Timer() { unit1_.Timer3Timer(); }

void TForm1::mid_pNotify() { unit1_.mid_pNotify(); }

void TForm1::DisableTimer3() { Timer3->stop(); }

std::chrono::nanoseconds TForm1::SinceTimersStarted() const {
  return std::chrono::steady_clock::now() - timersStarted_;
}

void TForm1::EnableTimer1(std::chrono::milliseconds untilNextTick) { Timer1->start(untilNextTick); }

void TForm1::DisableTimer1() { Timer1->stop(); }

void TForm1::RunTimer2(bool run) {
  if (run == Timer2->isActive()) return;
  if (run) {
    Timer2->start();
  } else {
    Timer2->stop();
  }
}

}  // namespace powapon
