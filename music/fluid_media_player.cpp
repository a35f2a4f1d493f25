#include "music/fluid_media_player.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace powapon {

FluidMediaPlayer::FluidMediaPlayer(std::unique_ptr<CallQueue> queue, FluidPlayerSetup setup)
    : queue_(std::move(queue)),
      setup_(std::move(setup)),
      stream_([this](std::uint64_t playId, PlayOutcome outcome) { OnOutcome(playId, outcome); }, &wakeup_) {}

FluidMediaPlayer::~FluidMediaPlayer() { service_.reset(); }

void FluidMediaPlayer::Open() {
  Close();
  // Taken before the read: a change made meanwhile shows at the next rewind.
  auto stamp = SettledStamp(FileName);
  auto tune = std::make_shared<const Tune>(ReadTune(FileName));
  const auto soundFont = FindSoundFont(setup_.soundFontFolder);
  if (!soundFont) throw std::runtime_error("no SoundFont");
  // An output that would not open at the start is tried again; a SoundFont that would not load is
  // not. A lost output is the service's own to open again.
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
  openedFile_ = FileName;
  readStamp_ = stamp;
  stampTaken_ = std::chrono::steady_clock::now();
}

void FluidMediaPlayer::Play() {
  if (!tune_) throw std::runtime_error("no device open");
  if (std::exchange(atEnd_, false)) Rewind();
  const PlayReports::Begun begun = reports_.Begin();
  if (begun.superseded) Post(*begun.superseded);
  stream_.Play(begun.id);
}

void FluidMediaPlayer::Stop() {
  if (!tune_) throw std::runtime_error("no device open");
  atEnd_ = false;
  stream_.Stop();
  if (auto aborted = reports_.Cut()) Post(*aborted);
}

void FluidMediaPlayer::StartService() {
  if (!std::exchange(serviceWanted_, false)) return;
  if (!libraries_) libraries_ = setup_.libraries();
  service_ = std::make_unique<MusicService>(stream_, wakeup_, *libraries_, setup_.outputs, soundFont_);
}

void FluidMediaPlayer::Close() {
  if (!tune_) return;
  stream_.Close();
  tune_.reset();
  atEnd_ = false;
  if (auto aborted = reports_.Cut()) Post(*aborted);
}

void FluidMediaPlayer::Rewind() {
  // A file that has not changed since it was last read is not read again, and one that had long
  // settled is looked at again only after a while: a very short tune is rewound hundreds of times
  // a second.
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

void FluidMediaPlayer::Post(TMPNotifyValues value) {
  queue_->Post([this, value] { Report(value); });
}

// From the music's thread, or from the user-interface thread itself. An outcome learnt while one is
// delivered (the end of a short round that the listener has passed already, learnt as its repeat
// comes) follows it in the same delivery, not through the queue: hundreds a second would each cost
// a turn of the event loop.
void FluidMediaPlayer::OnOutcome(std::uint64_t playId, PlayOutcome outcome) {
  if (std::this_thread::get_id() == owner_ && delivering_) {
    following_.push_back({playId, outcome});
    return;
  }
  queue_->Post([this, playId, outcome] { Deliver(playId, outcome); });
}

void FluidMediaPlayer::Deliver(std::uint64_t playId, PlayOutcome outcome) {
  const bool outermost = !std::exchange(delivering_, true);
  DeliverOne(playId, outcome);
  while (!following_.empty()) {
    const Following next = following_.front();
    following_.pop_front();
    DeliverOne(next.playId, next.outcome);
  }
  if (outermost) delivering_ = false;
}

void FluidMediaPlayer::DeliverOne(std::uint64_t playId, PlayOutcome outcome) {
  if (const auto value = reports_.Resolve(playId, outcome)) {
    atEnd_ = *value == TMPNotifyValues::nvSuccessful;
    Report(*value);
  }
  // The report brought no repeat: the round playing ahead is dropped, the last notes ring out.
  if (stream_.AwaitingRepeat() == playId) stream_.DropRepeat();
}

}  // namespace powapon
