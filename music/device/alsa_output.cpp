#include "music/device/alsa_output.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "music/background_play.h"
#include "music/sound_source.h"

namespace powapon {
namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The program keeps no log: the sound library's complaints about missing cards go nowhere.
void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaError); });
}

}  // namespace

std::unique_ptr<AlsaOutput> AlsaOutput::Open(const std::string& device) {
  QuietAlsa();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
  std::unique_ptr<AlsaOutput> output(new AlsaOutput(pcm));
  if (!output->SetUp()) return nullptr;
  return output;
}

AlsaOutput::~AlsaOutput() { snd_pcm_close(pcm_); }

bool AlsaOutput::SetUp() {
  snd_pcm_hw_params_t* hw;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t buffer = BackgroundPlay::kBufferFrames;
  snd_pcm_uframes_t period = BackgroundPlay::kRefillFrames / 2;
  int direction = 0;
  if (snd_pcm_hw_params_any(pcm_, hw) < 0 || snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1) < 0 ||
      snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_FLOAT_LE) < 0 ||
      snd_pcm_hw_params_set_channels(pcm_, hw, 2) < 0 ||
      snd_pcm_hw_params_set_rate(pcm_, hw, static_cast<unsigned>(BackgroundPlay::kSampleRate), 0) < 0 ||
      snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer) < 0 ||
      snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, &direction) < 0 || snd_pcm_hw_params(pcm_, hw) < 0) {
    return false;
  }
  snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames_);
  snd_pcm_sw_params_t* sw;
  snd_pcm_sw_params_alloca(&sw);
  // Woken once half the buffer is free; playing as soon as the first piece is in.
  if (snd_pcm_sw_params_current(pcm_, sw) < 0 ||
      snd_pcm_sw_params_set_avail_min(pcm_, sw, std::max<snd_pcm_uframes_t>(bufferFrames_ / 2, period)) < 0 ||
      snd_pcm_sw_params_set_start_threshold(
          pcm_, sw, std::min<snd_pcm_uframes_t>(BackgroundPlay::kFirstFrames, bufferFrames_)) < 0 ||
      snd_pcm_sw_params(pcm_, sw) < 0) {
    return false;
  }
  return true;
}

void AlsaOutput::Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) {
  buffer_.resize(2 * std::size_t(SoundSource::kMostFrames));
  const int deviceFds = snd_pcm_poll_descriptors_count(pcm_);
  std::vector<pollfd> fds(std::size_t(std::max(deviceFds, 0)) + 1);
  source.Restarted(0);
  while (!quit.load()) {
    if (source.RestartWanted()) Restart(source);
    if (source.AtRest()) {
      Drop();
    } else if (!Write(source)) {
      return;
    }
    if (const auto due = source.NextDue(); due && HeardPosition() >= *due) source.Heard(*due);
    fds[0] = {wakeup.Fd(), POLLIN, 0};
    // A device that has all the source has for now is not asked when it wants more.
    std::size_t polled = 1;
    if (flow_ == Flow::Writing) {
      snd_pcm_poll_descriptors(pcm_, fds.data() + 1, static_cast<unsigned>(deviceFds));
      polled = fds.size();
    }
    if (::poll(fds.data(), polled, PollTimeout(source)) < 0 && errno != EINTR) return;
    if (fds[0].revents) wakeup.Clear();
  }
}

std::int64_t AlsaOutput::HeardPosition() {
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0) delay = 0;
  return base_ + written_ - std::clamp<std::int64_t>(delay, 0, written_);
}

// What the device holds is dropped; the stream goes on from where the listener is.
void AlsaOutput::Restart(SoundSource& source) {
  const std::int64_t heard = HeardPosition();
  snd_pcm_drop(pcm_);
  snd_pcm_prepare(pcm_);
  base_ = heard;
  written_ = 0;
  first_ = true;
  flow_ = Flow::Writing;
  source.Restarted(heard);
}

// Nothing can sound: the device stops, and the card may sleep until the next restart.
void AlsaOutput::Drop() {
  if (flow_ == Flow::Dropped) return;
  base_ = HeardPosition();
  written_ = 0;
  snd_pcm_drop(pcm_);
  flow_ = Flow::Dropped;
}

bool AlsaOutput::Write(SoundSource& source) {
  snd_pcm_sframes_t room = snd_pcm_avail_update(pcm_);
  if (room < 0) {
    if (snd_pcm_recover(pcm_, static_cast<int>(room), 1) < 0) return false;
    room = snd_pcm_avail_update(pcm_);
    if (room < 0) return false;
  }
  if (first_) room = std::min<snd_pcm_sframes_t>(room, BackgroundPlay::kFirstFrames);
  flow_ = Flow::Writing;
  while (room > 0) {
    const int filled =
        source.Fill(buffer_.data(), static_cast<int>(std::min<snd_pcm_sframes_t>(room, SoundSource::kMostFrames)));
    if (filled == 0) {
      if (room >= BackgroundPlay::kSynthBlock) flow_ = Flow::SourceDry;
      break;
    }
    const snd_pcm_sframes_t taken = snd_pcm_writei(pcm_, buffer_.data(), snd_pcm_uframes_t(filled));
    if (taken < 0 && snd_pcm_recover(pcm_, static_cast<int>(taken), 1) < 0) return false;
    // A write the device did not take whole is a gap in the stream: the positions keep counting.
    written_ += filled;
    room -= filled;
    first_ = false;
  }
  return true;
}

// Milliseconds until the next due position is heard; without one, until the device wants sound.
int AlsaOutput::PollTimeout(SoundSource& source) {
  const auto due = source.NextDue();
  if (!due) return -1;
  const std::int64_t ahead = *due - HeardPosition();
  return static_cast<int>(
      std::clamp<std::int64_t>(std::llround(double(ahead) * 1000 / BackgroundPlay::kSampleRate), 1, 1000));
}

}  // namespace powapon
