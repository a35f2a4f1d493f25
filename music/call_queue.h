#pragma once

#include <functional>

namespace powapon {

// Hands calls over to the user-interface thread: each call posted runs there later, from the event
// loop, one at a time and in the order posted. Post is safe from any thread. Calls still waiting
// when the queue goes are dropped. The program's is Qt's (desktop/qt_call_queue.h); the tests run
// the calls themselves.
class CallQueue {
 public:
  virtual ~CallQueue() = default;
  virtual void Post(std::function<void()> call) = 0;
};

}  // namespace powapon
