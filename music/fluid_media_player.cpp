#include "music/fluid_media_player.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "music/music_service.h"
#include "music/music_stream.h"
#include "music/tune_file.h"
#include "music/wakeup.h"

namespace powapon {
namespace {

// The desktop's transport: the stream on the music's own thread, its outcomes handed to the
// user-interface thread through the queue.
class FluidTransport final : public PlayTransport {
 public:
  FluidTransport(std::unique_ptr<CallQueue> queue, FluidPlayerSetup setup)
      : queue_(std::move(queue)),
        setup_(std::move(setup)),
        stream_([this](std::uint64_t playId, PlayOutcome outcome) { OnOutcome(playId, outcome); }, &wakeup_) {}
  ~FluidTransport() override { service_.reset(); }

  void Post(std::function<void()> call) override { queue_->Post(std::move(call)); }
  void Connect(ReportingPlayer& player) override { player_ = &player; }

  void Open(const std::string& fileName) override {
    // Taken before the read: a change made meanwhile shows at the next rewind.
    auto stamp = SettledStamp(fileName);
    auto tune = std::make_shared<const Tune>(ReadTune(fileName));
    const auto soundFont = FindSoundFont(setup_.soundFontFolder);
    if (!soundFont) throw std::runtime_error("no SoundFont");
    // An output that would not open at the start is tried again; a SoundFont that would not load
    // is not. A lost output is the service's own to open again.
    if (service_ && service_->Now() == MusicService::State::NoSoundFont) {
      throw std::runtime_error("the SoundFont cannot be loaded");
    }
    if (!serviceWanted_ && (!service_ || service_->Now() == MusicService::State::NoOutput)) {
      service_.reset();
      stream_.Retry();
      soundFont_ = *soundFont;
      serviceWanted_ = true;
      queue_->Post([this] { StartService(); });
    }
    stream_.Open(tune);
    tune_ = std::move(tune);
    openedFile_ = fileName;
    readStamp_ = stamp;
    stampTaken_ = std::chrono::steady_clock::now();
  }

  void Close() override {
    stream_.Close();
    tune_.reset();
  }

  // The device reads its file again. Unchanged, the round already playing ahead is the one asked
  // for; changed into another good tune, that one starts instead.
  void Rewind() override {
    // A file that has not changed since it was last read is not read again, and one that had long
    // settled is looked at again only after a while: a very short tune is rewound hundreds of
    // times a second.
    const auto now = std::chrono::steady_clock::now();
    if (readStamp_ && now - stampTaken_ < kLookAgainAfter) return;
    auto stamp = SettledStamp(openedFile_);
    stampTaken_ = now;
    if (stamp && stamp == readStamp_) return;
    readStamp_ = stamp;
    auto bytes = ReadTuneBytes(openedFile_);
    if (!bytes || *bytes == tune_->bytes) return;
    try {
      auto tune = std::make_shared<const Tune>(CheckTune(std::move(*bytes)));
      stream_.Open(tune);
      tune_ = std::move(tune);
    } catch (const std::runtime_error&) {
      // A file that is no tune any more: the tune the device holds plays again.
    }
  }

  void Play(std::uint64_t playId) override { stream_.Play(playId); }
  void Stop() override { stream_.Stop(); }

  void Answered(std::uint64_t playId) override {
    if (stream_.AwaitingRepeat() == playId) stream_.DropRepeat();
  }

 private:
  void StartService() {
    if (!std::exchange(serviceWanted_, false)) return;
    if (!libraries_) libraries_ = setup_.libraries();
    service_ = std::make_unique<MusicService>(stream_, wakeup_, *libraries_, setup_.outputs, soundFont_);
  }

  // From the music's thread, or from the user-interface thread as the stream is called.
  void OnOutcome(std::uint64_t playId, PlayOutcome outcome) {
    if (std::this_thread::get_id() == owner_) {
      player_->Learnt(playId, outcome);
      return;
    }
    queue_->Post([this, playId, outcome] { player_->Outcome(playId, outcome); });
  }

  std::unique_ptr<CallQueue> queue_;
  FluidPlayerSetup setup_;
  ReportingPlayer* player_ = nullptr;
  std::thread::id owner_ = std::this_thread::get_id();
  std::string openedFile_;
  // The file's stamp when it was last read, if it had settled, and when it was taken.
  std::optional<FileStamp> readStamp_;
  std::chrono::steady_clock::time_point stampTaken_;
  static constexpr auto kLookAgainAfter = std::chrono::milliseconds(100);
  std::shared_ptr<const Tune> tune_;
  std::unique_ptr<SoundLibraries> libraries_;
  std::string soundFont_;
  bool serviceWanted_ = false;
  Wakeup wakeup_;
  MusicStream stream_;
  std::unique_ptr<MusicService> service_;
};

}  // namespace

FluidMediaPlayer::FluidMediaPlayer(std::unique_ptr<CallQueue> queue, FluidPlayerSetup setup)
    : ReportingPlayer(std::make_unique<FluidTransport>(std::move(queue), std::move(setup))) {}

}  // namespace powapon
