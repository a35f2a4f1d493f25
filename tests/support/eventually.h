#pragma once

#include <chrono>
#include <thread>

namespace powapon::testing {

// Polls the condition until it holds or the timeout has passed; true when it held.
template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(every);
  }
}

// True when the condition holds at every poll for the whole duration.
template <class Condition>
bool Throughout(Condition condition, std::chrono::milliseconds duration,
                std::chrono::milliseconds every = std::chrono::milliseconds(20)) {
  return !Eventually([&] { return !condition(); }, duration, every);
}

}  // namespace powapon::testing
