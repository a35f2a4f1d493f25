#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "music/call_queue.h"

namespace powapon::testing {

// Keeps the calls posted, from whatever thread, until the test runs them on its own thread, the way
// the event loop runs them on the user-interface thread.
class FakeCallQueue final : public CallQueue {
 public:
  void Post(std::function<void()> call) override {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    posted_.notify_all();
  }

  // Waits, at most `limit`, until a call is waiting to be run; whether one is.
  bool WaitForPost(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, limit, [this] { return !calls_.empty(); });
  }

  // Runs the calls posted so far, and those they post in turn, in order; how many ran.
  int RunPosted() {
    int ran = 0;
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(mutex_);
        if (calls_.empty()) return ran;
        next = std::move(calls_.front());
        calls_.pop_front();
      }
      next();
      ++ran;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace powapon::testing
