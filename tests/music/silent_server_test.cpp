// A sound server that takes the connection and never answers does not hold up a close.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "music/music_service.h"
#include "support/silent_sound_server.h"

namespace powapon::testing {
namespace {

// Points libpulse at a server for as long as it lives.
class ServerInEnvironment {
 public:
  explicit ServerInEnvironment(const std::string& path) {
    if (const char* old = ::getenv("PULSE_SERVER")) old_ = old;
    ::setenv("PULSE_SERVER", ("unix:" + path).c_str(), 1);
  }
  ~ServerInEnvironment() {
    if (old_.empty()) {
      ::unsetenv("PULSE_SERVER");
    } else {
      ::setenv("PULSE_SERVER", old_.c_str(), 1);
    }
  }
  ServerInEnvironment(const ServerInEnvironment&) = delete;
  ServerInEnvironment& operator=(const ServerInEnvironment&) = delete;

 private:
  std::string old_;
};

// The music's thread is waiting for the server's answer when the window closes: the close ends at
// once, long before the wait would give up on the server (5 s).
TEST(SilentServerTest, CloseDoesNotWaitForTheServersAnswer) {
  SilentServer server;
  ASSERT_TRUE(server.Listening());
  const ServerInEnvironment environment(server.Path());
  Wakeup wakeup;
  MusicStream stream([](std::uint64_t, PlayOutcome) {}, &wakeup);
  const auto libraries = LinkedSoundLibraries();
  auto service = std::make_unique<MusicService>(stream, wakeup, *libraries,
                                                std::vector{OutputChoice{OutputChoice::Kind::SoundServer, ""}}, "");
  ASSERT_TRUE(server.TakeClient(std::chrono::seconds(10)));

  const auto closing = std::chrono::steady_clock::now();
  auto closed = std::async(std::launch::async, [&service] { service.reset(); });
  // The close takes a few milliseconds; the limit is generous for a loaded machine.
  EXPECT_EQ(closed.wait_for(std::chrono::milliseconds(2500)), std::future_status::ready);
  closed.wait();
  RecordProperty(
      "close_ms",
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closing).count()));
}

}  // namespace
}  // namespace powapon::testing
