#include "web/music/web_media_player.h"

#include <emscripten.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "music/reporting_player.h"
#include "music/tune_file.h"

namespace powapon {
class WebTransport;
}

// The page's side of the player (web_music.js); the player is named by its transport's address.
extern "C" {
void powapon_music_begin(powapon::WebTransport* transport);
void powapon_music_end(powapon::WebTransport* transport);
int powapon_music_failed(powapon::WebTransport* transport);
// The tune `name` (its file's name, without the folder) of `size` bytes.
void powapon_music_open(powapon::WebTransport* transport, const char* name, const unsigned char* bytes, int size);
// The call named `call` ("close", "play", "stop" or "answered", as the worker knows them), for play
// `playId` where it names one.
void powapon_music_call(powapon::WebTransport* transport, const char* call, double playId);
// A turn of the event loop is wanted for the calls posted.
void powapon_music_post(powapon::WebTransport* transport);
}

namespace powapon {

// The page's transport: the stream in the music's worker, which the page's script (web_music.js)
// hands the calls to and whose outcomes it brings back from the event loop.
class WebTransport final : public PlayTransport {
 public:
  WebTransport() { powapon_music_begin(this); }
  ~WebTransport() override { powapon_music_end(this); }

  void Post(std::function<void()> call) override {
    posted_.push_back(std::move(call));
    powapon_music_post(this);
  }
  // A turn of the event loop: the calls posted before it run, in order.
  void RunPosted() {
    std::deque<std::function<void()>> calls;
    calls.swap(posted_);
    for (const auto& call : calls) call();
  }

  void Connect(ReportingPlayer& player) override { player_ = &player; }
  ReportingPlayer& Player() { return *player_; }

  void Open(const std::string& fileName) override {
    const Tune tune = ReadTune(fileName);
    if (powapon_music_failed(this)) throw std::runtime_error("no sound in this browser");
    const std::string name = std::filesystem::path(fileName).filename().string();
    powapon_music_open(this, name.c_str(), tune.bytes.data(), int(tune.bytes.size()));
  }
  void Close() override { powapon_music_call(this, "close", 0); }
  // The page's files do not change while it runs: the worker plays its tune again.
  void Rewind() override {}
  void Play(std::uint64_t playId) override { powapon_music_call(this, "play", double(playId)); }
  void Stop() override { powapon_music_call(this, "stop", 0); }
  // The worker drops the repeat when it learns of the delivery before a Play.
  void Answered(std::uint64_t playId) override { powapon_music_call(this, "answered", double(playId)); }

 private:
  ReportingPlayer* player_ = nullptr;
  std::deque<std::function<void()>> posted_;
};

std::unique_ptr<TMediaPlayer> CreateWebMediaPlayer() {
  return std::make_unique<ReportingPlayer>(std::make_unique<WebTransport>());
}

}  // namespace powapon

extern "C" {

EMSCRIPTEN_KEEPALIVE void powapon_music_deliver(powapon::WebTransport* transport) { transport->RunPosted(); }

// The worker's word on a play, from the event loop; playId < 0: whichever play waits, when the
// music failed.
EMSCRIPTEN_KEEPALIVE void powapon_music_outcome(powapon::WebTransport* transport, double playId, int failed) {
  transport->Player().Outcome(playId < 0 ? std::nullopt : std::optional(std::uint64_t(playId)),
                              failed ? powapon::PlayOutcome::Failed : powapon::PlayOutcome::ReachedEnd);
}

}  // extern "C"
