#include <QApplication>
#include <memory>

#include "app/end_notice.h"
#include "app/qt_message_boxes.h"
#include "app/tform1.h"
#include "music/create_media_player.h"
#include "scene/program_folder.h"
#include "scene/random.h"

using namespace powapon;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The desktop knows the program by its desktop entry, named "ぽわぽん". No display name is set:
  // Qt would append it to the window's caption.
  QApplication::setApplicationName(QStringLiteral("powapon"));
  QGuiApplication::setDesktopFileName(QStringLiteral("powapon"));

  ClockRandom random;
  QtMessageBoxes boxes;
  auto Form1 = std::make_unique<TForm1>(FormParts{
      ProgramFolder(QCoreApplication::applicationFilePath().toStdString()), &random, &boxes, CreateMediaPlayer()});
  EndNotice endNotice([&Form1] { Form1->EndSession(); });

  Form1->Create();
  if (Form1->SessionEnded()) return 0;
  Form1->show();
  Form1->activateWindow();
  const int code = QApplication::exec();
  Form1.reset();
  return code;
}
