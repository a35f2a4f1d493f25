#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace powapon {

// Turns the end of the desktop session into one call on the user-interface thread, the way the
// system's end notice ends a program without asking it to close: SIGTERM, SIGHUP, and the session
// manager's Die once a log-off has gone through. A checkpoint, or a log-off that another program
// cancels, is no end: the program runs on. Where the X display itself goes away, the process ends
// at once with exit code 0.
class EndNotice final : public QObject {
 public:
  // windowClosed tells whether the user has closed the window: the quit that follows is the
  // program's own orderly end, not a notice.
  EndNotice(std::function<void()> onEnd, std::function<bool()> windowClosed);
  ~EndNotice() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onEnd_;
  std::function<bool()> windowClosed_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace powapon
