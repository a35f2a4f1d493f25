#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace powapon {

// Turns SIGTERM, SIGHUP and the end of the desktop session into one call on the user-interface
// thread, the way the system's end notice ends a program without asking it to close.
class EndNotice final : public QObject {
 public:
  explicit EndNotice(std::function<void()> onEnd);
  ~EndNotice() override;

 private:
  std::function<void()> onEnd_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace powapon
