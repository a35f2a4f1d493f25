#include "web/music/web_media_player.h"

#include <emscripten.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "music/play_reports.h"
#include "music/tune_file.h"

namespace powapon {
class WebMediaPlayer;
}

// The page's side of the player (web_music.js); the player is named by its address.
extern "C" {
void powapon_music_begin(powapon::WebMediaPlayer* player);
void powapon_music_end(powapon::WebMediaPlayer* player);
int powapon_music_failed(powapon::WebMediaPlayer* player);
// The tune `name` (its file's name, without the folder) of `size` bytes.
void powapon_music_open(powapon::WebMediaPlayer* player, const char* name, const unsigned char* bytes, int size);
// The call named `call` ("close", "play", "stop" or "answered", as the worker knows them), for play
// `playId` where it names one.
void powapon_music_call(powapon::WebMediaPlayer* player, const char* call, double playId);
// A turn of the event loop is wanted for the reports queued.
void powapon_music_post(powapon::WebMediaPlayer* player);
}

namespace powapon {

class WebMediaPlayer final : public TMediaPlayer {
 public:
  WebMediaPlayer() { powapon_music_begin(this); }
  ~WebMediaPlayer() override { powapon_music_end(this); }

  void Open() override {
    Close();
    const Tune tune = ReadTune(FileName);
    if (powapon_music_failed(this)) throw std::runtime_error("no sound in this browser");
    const std::string name = std::filesystem::path(FileName).filename().string();
    powapon_music_open(this, name.c_str(), tune.bytes.data(), int(tune.bytes.size()));
    open_ = true;
  }

  void Play() override {
    if (!open_) throw std::runtime_error("no device open");
    const PlayReports::Begun begun = reports_.Begin();
    if (begun.superseded) Queue(Entry{*begun.superseded, {}});
    lastPlayId_ = begun.id;
    powapon_music_call(this, "play", double(begun.id));
  }

  void Stop() override {
    if (!open_) throw std::runtime_error("no device open");
    powapon_music_call(this, "stop", 0);
    if (auto aborted = reports_.Cut()) Queue(Entry{*aborted, {}});
  }

  // The worklet's word on a play, or on whichever play waits (no id) when the music failed. From
  // the event loop: the reports queued before it go first, and it follows them at once.
  void Outcome(std::optional<std::uint64_t> playId, PlayOutcome outcome) {
    queued_.push_back(Entry{std::nullopt, Learnt{playId.value_or(lastPlayId_), outcome}});
    Deliver();
  }

  // A turn of the event loop: what was queued before it is delivered, in order.
  void Deliver() {
    std::deque<Entry> entries;
    entries.swap(queued_);
    for (const Entry& entry : entries) {
      if (entry.value) {
        Report(*entry.value);
      } else {
        DeliverOne(entry.learnt);
      }
    }
  }

 private:
  struct Learnt {
    std::uint64_t playId = 0;
    PlayOutcome outcome = PlayOutcome::Failed;
  };
  // A report already decided, or an outcome that becomes one when it is delivered.
  struct Entry {
    std::optional<TMPNotifyValues> value;
    Learnt learnt;
  };

  void Close() {
    if (!open_) return;
    open_ = false;
    powapon_music_call(this, "close", 0);
    if (auto aborted = reports_.Cut()) Queue(Entry{*aborted, {}});
  }

  void Queue(Entry entry) {
    queued_.push_back(entry);
    powapon_music_post(this);
  }

  // The report brought no repeat when the worklet learns of its delivery before a Play.
  void DeliverOne(const Learnt& learnt) {
    if (const auto value = reports_.Resolve(learnt.playId, learnt.outcome)) Report(*value);
    powapon_music_call(this, "answered", double(learnt.playId));
  }

  bool open_ = false;
  PlayReports reports_;
  std::uint64_t lastPlayId_ = 0;
  std::deque<Entry> queued_;
};

std::unique_ptr<TMediaPlayer> CreateWebMediaPlayer() { return std::make_unique<WebMediaPlayer>(); }

}  // namespace powapon

extern "C" {

EMSCRIPTEN_KEEPALIVE void powapon_music_deliver(powapon::WebMediaPlayer* player) { player->Deliver(); }

// playId < 0: whichever play waits.
EMSCRIPTEN_KEEPALIVE void powapon_music_outcome(powapon::WebMediaPlayer* player, double playId, int failed) {
  player->Outcome(playId < 0 ? std::nullopt : std::optional(std::uint64_t(playId)),
                  failed ? powapon::PlayOutcome::Failed : powapon::PlayOutcome::ReachedEnd);
}

}  // extern "C"
