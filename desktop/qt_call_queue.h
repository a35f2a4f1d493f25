#pragma once

#include <QObject>

#include "music/call_queue.h"

namespace powapon {

// Calls handed to the event loop of the thread that made the queue. Make it on the user-interface
// thread; calls still queued when it goes are dropped with it.
class QtCallQueue final : public CallQueue {
 public:
  void Post(std::function<void()> call) override;

 private:
  QObject context_;
};

}  // namespace powapon
