#include "desktop/end_notice.h"

#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <atomic>
#include <csignal>
#include <cstdlib>

namespace powapon {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// The X connection whose loss ends the program, from start-up until the EndNotice goes.
std::atomic<xcb_connection_t*> watchedDisplay{nullptr};

// Qt's X11 platform calls exit(1) when the connection to the X server breaks. The server going
// away ends the desktop session, so the program ends as for the other end notices: at once, with
// exit code 0, without the closing message or the save.
extern "C" void OnExitWithoutDisplay() {
  xcb_connection_t* display = watchedDisplay.load();
  if (display && xcb_connection_has_error(display)) ::_exit(0);
}

}  // namespace

EndNotice::EndNotice(std::function<void()> onEnd, std::function<bool()> windowClosed)
    : onEnd_(std::move(onEnd)), windowClosed_(std::move(windowClosed)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      char byte;
      [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
      onEnd_();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
  }
  // The session manager's Die reaches the application as a quit request, which Qt would answer by
  // closing every window: the closing message and the save. Only after the user has closed the
  // window is a quit the program's own end.
  QCoreApplication::instance()->installEventFilter(this);
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (xcb_connection_t* display = x11 ? x11->connection() : nullptr) {
    static const bool registered = std::atexit(OnExitWithoutDisplay) == 0;
    if (registered) watchedDisplay = display;
  }
}

EndNotice::~EndNotice() {
  watchedDisplay = nullptr;
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  delete notifier_;
  notifier_ = nullptr;
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

bool EndNotice::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || windowClosed_()) return false;
  onEnd_();
  return true;
}

}  // namespace powapon
