// A sound server that takes the connection and never answers does not hold up a close.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "music/music_service.h"
#include "support/temp_folder.h"

namespace powapon::testing {
namespace {

// A UNIX socket that listens, takes a client and never says a word.
class SilentServer {
 public:
  SilentServer() : listener_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, Path().c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
             ::listen(listener_, 4) == 0;
  }
  ~SilentServer() {
    if (client_ >= 0) ::close(client_);
    ::close(listener_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool Listening() const { return bound_; }
  std::string Path() const { return (folder_.Path() / "native").string(); }

  // Waits for a client to connect and takes it; false when none comes within the limit.
  bool TakeClient(std::chrono::milliseconds limit) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(limit.count())) != 1) return false;
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }

 private:
  TempFolder folder_{"powapon-silent-server-"};
  int listener_;
  int client_ = -1;
  bool bound_ = false;
};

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
