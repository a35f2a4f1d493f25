/*
 * Carries end signals out of signal context through a socket pair: the handler writes a byte, and
 * the notifier on the other end runs onEnd_ from the Qt event loop. A session manager's commit
 * request calls onEnd_ directly.
 */
#include "app/end_notice.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

namespace powapon {
namespace {

// File scope, because a signal handler receives no object; the ends are therefore shared by the
// whole process.
int signalPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int) {
  // Only write is called here, as it is async-signal-safe and most of Qt is not.
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

EndNotice::EndNotice(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
      char byte;
      // Takes the byte out, or the notifier would fire again at once for the same signal.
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
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { onEnd_(); });
  }
}

EndNotice::~EndNotice() {
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  // The notifier goes before its descriptor is closed, so it never watches a closed or reused
  // number.
  delete notifier_;
  notifier_ = nullptr;
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace powapon
