#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "music/media_player.h"

namespace powapon::testing {

// A media player that writes down what it is asked to do, fails where told, and delivers the
// reports the test hands it.
class FakeMediaPlayer final : public TMediaPlayer {
 public:
  std::vector<std::string> calls;
  bool failOpen = false;
  bool failPlay = false;
  bool failStop = false;
  // Called at every Open, before it fails or succeeds.
  std::function<void()> onOpen;

  void Open() override {
    calls.push_back("Open " + FileName);
    if (onOpen) onOpen();
    if (failOpen) throw std::runtime_error("open failed");
  }
  void Play() override {
    calls.push_back("Play");
    if (failPlay) throw std::runtime_error("play failed");
  }
  void Stop() override {
    calls.push_back("Stop");
    if (failStop) throw std::runtime_error("stop failed");
  }
  void Deliver(TMPNotifyValues value) { Report(value); }
};

}  // namespace powapon::testing
