#include <QApplication>
#include <memory>
#include <string>

#include "app/program_folder.h"
#include "base/executable_path.h"
#include "desktop/end_notice.h"
#include "desktop/platform_choice.h"
#include "desktop/qt_call_queue.h"
#include "desktop/qt_message_boxes.h"
#include "desktop/tform1.h"
#include "music/create_media_player.h"
#include "scene/clock_random.h"

using namespace powapon;

namespace {

// The running executable's path; Qt's own answer where the system gives none.
std::string ProgramPath() {
  const std::string path = ExecutablePath();
  return path.empty() ? QCoreApplication::applicationFilePath().toStdString() : path;
}

}  // namespace

int main(int argc, char* argv[]) {
  ChoosePlatform();
  // On X11 the stage goes to the server through the socket rather than shared memory: for a
  // 250x200 picture a few times a second this costs nothing, while shared memory has the server
  // answer every frame with an event that wakes two of our threads.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication application(argc, argv);
  // The desktop knows the program by its desktop entry, named "ぽわぽん": X taskbars by the window
  // class, Wayland shells by the app id. No display name is set: Qt would append it to the
  // window's caption.
  QApplication::setApplicationName(QStringLiteral("powapon"));
  QGuiApplication::setDesktopFileName(QStringLiteral("powapon"));

  ClockRandom random;
  QtMessageBoxes boxes;
  // The end notice is heard from the start; it is acted on once the window exists.
  std::unique_ptr<TForm1> Form1;
  const auto endSession = [&Form1] {
    if (Form1) Form1->EndSession();
  };
  EndNotice endNotice(endSession, [&Form1] { return Form1 && Form1->Closed(); });
  Form1 = std::make_unique<TForm1>(
      FormParts{ProgramFolder(ProgramPath()), &random, &boxes, CreateMediaPlayer(std::make_unique<QtCallQueue>())});

  Form1->Create();
  if (Form1->SessionEnded()) return 0;
  Form1->show();
  Form1->activateWindow();
  const int code = QApplication::exec();
  Form1.reset();
  return code;
}
