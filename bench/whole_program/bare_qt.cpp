// The toolkit's floor for powapon: the same window, with the same button and its label in the same
// font, the same three timers, and every 150 ms a 50x40 picture stretched over the 250x200 stage.
// Nothing else: no files, no captions, no music.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

class Stage final : public QWidget {
 public:
  explicit Stage(QWidget* parent)
      : QWidget(parent), picture_(50, 40, QImage::Format_RGB32), stage_(250, 200, QImage::Format_RGB32) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int y = 0; y < picture_.height(); ++y)
      for (int x = 0; x < picture_.width(); ++x) picture_.setPixel(x, y, qRgb(x * 5, y * 6, (x + y) * 3));
    stage_.fill(Qt::black);
  }

  void Stretch() {
    QPainter painter(&stage_);
    painter.drawImage(QRect(0, 0, 250, 200), picture_);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, stage_); }

 private:
  QImage picture_;
  QImage stage_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.setFixedSize(251, 239);
  window.move(277, 128);
  auto* stage = new Stage(&window);
  stage->setGeometry(0, 0, 250, 200);

  QTimer timer1, timer2, timer3;
  timer1.setInterval(150);
  QObject::connect(&timer1, &QTimer::timeout, stage, &Stage::Stretch);
  timer2.setTimerType(Qt::PreciseTimer);
  timer2.setInterval(5);
  QObject::connect(&timer2, &QTimer::timeout, [] {});
  timer3.setInterval(300);
  QObject::connect(&timer3, &QTimer::timeout, [] {});
  timer1.start();
  timer2.start();
  timer3.start();

  auto* button = new QPushButton(QString::fromUtf8("なんでもまほう！"), &window);
  button->setGeometry(0, 200, 249, 37);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(13);
  font.setBold(true);
  font.setItalic(true);
  button->setFont(font);
  button->setFocus();

  window.show();
  return QApplication::exec();
}
