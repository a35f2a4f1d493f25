#include "music/device/pulse_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "music/background_play.h"
#include "music/sound_source.h"

namespace powapon {
namespace {

// Sixteen-bit samples: the server lets go of every 64 kB block of ours it has played with a message
// that wakes us, so half the bytes are half those wake-ups.
constexpr std::size_t kFrameBytes = 2 * sizeof(std::int16_t);
// The server's blocks of shared memory hold 64 kB.
constexpr std::size_t kBlockFrames = 65536 / kFrameBytes;
constexpr const char* kToyName = "ぽわぽん";
// A server that takes longer than this to answer is taken for none. A close does not wait for it:
// the wait ends as soon as quit is set.
constexpr auto kConnectTimeout = std::chrono::seconds(5);

std::uint32_t Bytes(int frames) { return static_cast<std::uint32_t>(std::size_t(frames) * kFrameBytes); }

void Unref(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

}  // namespace

PulseOutput::PulseOutput() = default;

PulseOutput::~PulseOutput() {
  if (stream_) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) pa_mainloop_free(loop_);
}

std::unique_ptr<PulseOutput> PulseOutput::Connect(const Wakeup& wakeup, const std::atomic<bool>& quit) {
  std::unique_ptr<PulseOutput> output(new PulseOutput);
  output->loop_ = pa_mainloop_new();
  if (!output->loop_) return nullptr;
  output->wakeup_ = &wakeup;
  output->quit_ = &quit;
  pa_mainloop_api* api = pa_mainloop_get_api(output->loop_);
  pa_io_event* woken = api->io_new(api, wakeup.Fd(), PA_IO_EVENT_INPUT, &PulseOutput::OnWake, output.get());
  const bool open = output->OpenStream();
  api->io_free(woken);
  if (!open) return nullptr;
  return output;
}

bool PulseOutput::OpenStream() {
  // The desktop's mixer lists the stream under the toy's name and icon.
  pa_proplist* application = pa_proplist_new();
  pa_proplist_sets(application, PA_PROP_APPLICATION_NAME, kToyName);
  pa_proplist_sets(application, PA_PROP_APPLICATION_ID, "powapon");
  pa_proplist_sets(application, PA_PROP_APPLICATION_ICON_NAME, "powapon");
  context_ = pa_context_new_with_proplist(pa_mainloop_get_api(loop_), nullptr, application);
  pa_proplist_free(application);
  if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 || !WaitUntilReady(false)) {
    return false;
  }

  const pa_sample_spec format{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(BackgroundPlay::kSampleRate), 2};
  pa_proplist* media = pa_proplist_new();
  pa_proplist_sets(media, PA_PROP_MEDIA_ROLE, "music");
  stream_ = pa_stream_new_with_proplist(context_, kToyName, &format, nullptr, media);
  pa_proplist_free(media);
  if (!stream_) return false;
  pa_buffer_attr buffer{};
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  buffer.tlength = Bytes(BackgroundPlay::kBufferFrames);
  buffer.prebuf = Bytes(BackgroundPlay::kFirstFrames);
  buffer.minreq = Bytes(BackgroundPlay::kRefillFrames);
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  // Corked until the synthesizer is in and the first sound is written.
  return pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_START_CORKED, nullptr, nullptr) >= 0 &&
         WaitUntilReady(true);
}

bool PulseOutput::WaitUntilReady(bool stream) {
  const auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
  for (;;) {
    if (quit_->load()) return false;
    if (stream) {
      const pa_stream_state_t state = pa_stream_get_state(stream_);
      if (state == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(state)) return false;
    } else {
      const pa_context_state_t state = pa_context_get_state(context_);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
        pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
      return false;
    }
  }
}

void PulseOutput::Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) {
  source_ = &source;
  wakeup_ = &wakeup;
  buffer_.resize(2 * std::size_t(SoundSource::kMostFrames));
  samples_.resize(2 * kBlockFrames);
  pa_mainloop_api* api = pa_mainloop_get_api(loop_);
  pa_io_event* woken = api->io_new(api, wakeup.Fd(), PA_IO_EVENT_INPUT, &PulseOutput::OnWake, this);
  dueTimer_ = pa_context_rttime_new(context_, PA_USEC_INVALID, &PulseOutput::OnDue, this);

  // A server that keeps less than two blocks gets smaller pieces, or it would never ask for a whole one.
  pieceFrames_ = kBlockFrames;
  if (const pa_buffer_attr* buffer = pa_stream_get_buffer_attr(stream_)) {
    pieceFrames_ =
        std::clamp<std::size_t>(buffer->tlength / kFrameBytes / 2, BackgroundPlay::kSynthBlock, kBlockFrames);
  }
  // A new stream writes from its start.
  written_ = 0;
  source.Restarted(0);
  // The output is lost when the server goes away (the connection fails) or kills the stream.
  while (!quit.load()) {
    Service();
    if (pa_mainloop_iterate(loop_, 1, nullptr) < 0 || pa_context_get_state(context_) != PA_CONTEXT_READY ||
        pa_stream_get_state(stream_) != PA_STREAM_READY) {
      break;
    }
  }
  api->time_free(dueTimer_);
  api->io_free(woken);
}

void PulseOutput::Service() {
  if (restarting_) return;
  if (source_->RestartWanted()) {
    // The server drops what it holds; where the stream writes next is asked right after.
    Unref(pa_stream_flush(stream_, nullptr, nullptr));
    Unref(pa_stream_update_timing_info(stream_, &PulseOutput::OnRestartPosition, this));
    restarting_ = true;
    asked_.reset();
    pa_context_rttime_restart(context_, dueTimer_, PA_USEC_INVALID);
    return;
  }
  if (source_->AtRest()) {
    // Nothing can sound: paused, the stream lets the server's sink, and the sound card, sleep. The
    // next restart flushes what it holds, and its first write lets it go again.
    if (!corked_) Unref(pa_stream_cork(stream_, 1, nullptr, nullptr));
    corked_ = true;
    return;
  }
  Write();
  AskWhenDue();
}

// The first write after a restart is short, so that it is heard at once; the server then asks for
// the rest of its buffer, and later for a refill whenever one has played. Later writes hand on
// whole blocks of the server's shared memory only: it lets go of each block it has played with a
// message that wakes us.
void PulseOutput::Write() {
  std::size_t frames = BackgroundPlay::kFirstFrames;
  if (!first_) {
    const std::size_t writable = pa_stream_writable_size(stream_);
    if (writable == static_cast<std::size_t>(-1)) return;
    frames = writable / kFrameBytes / pieceFrames_ * pieceFrames_;
  }
  while (frames > 0) {
    const std::size_t piece = std::min<std::size_t>(frames, pieceFrames_);
    const std::size_t filled = Gather(piece);
    if (filled > 0) pa_stream_write(stream_, samples_.data(), filled * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    written_ += std::int64_t(filled);
    if (filled > 0 && first_) {
      first_ = false;
      if (corked_) Unref(pa_stream_cork(stream_, 0, nullptr, nullptr));
      corked_ = false;
    }
    if (filled < piece) break;
    frames -= filled;
  }
}

// Up to `frames` frames of the source as sixteen-bit samples; fewer when it cuts short.
std::size_t PulseOutput::Gather(std::size_t frames) {
  std::size_t filled = 0;
  while (filled < frames) {
    const int got = source_->Fill(buffer_.data(),
                                  static_cast<int>(std::min<std::size_t>(frames - filled, SoundSource::kMostFrames)));
    if (got == 0) break;
    for (std::size_t i = 0; i < 2 * std::size_t(got); ++i) {
      samples_[2 * filled + i] = static_cast<std::int16_t>(std::lrint(std::clamp(buffer_[i], -1.0F, 1.0F) * 32767.0F));
    }
    filled += std::size_t(got);
  }
  return filled;
}

// A due position is heard after the stream's latency (what it holds, and what the sound card holds
// ahead of the listener): that is asked once, and a timer set for the rest of the way.
void PulseOutput::AskWhenDue() {
  const std::optional<std::int64_t> due = source_->NextDue();
  if (due == asked_) return;
  asked_ = due;
  pa_context_rttime_restart(context_, dueTimer_, PA_USEC_INVALID);
  if (due) Unref(pa_stream_update_timing_info(stream_, &PulseOutput::OnLatency, this));
}

void PulseOutput::OnWake(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
  static_cast<PulseOutput*>(self)->wakeup_->Clear();
}

void PulseOutput::OnRestartPosition(pa_stream* stream, int success, void* self) {
  auto* output = static_cast<PulseOutput*>(self);
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (!success || !timing || timing->write_index_corrupt) {
    Unref(pa_stream_update_timing_info(stream, &PulseOutput::OnRestartPosition, self));
    return;
  }
  output->written_ = timing->write_index / std::int64_t(kFrameBytes);
  output->restarting_ = false;
  output->first_ = true;
  output->source_->Restarted(output->written_);
}

void PulseOutput::OnLatency(pa_stream* stream, int success, void* self) {
  auto* output = static_cast<PulseOutput*>(self);
  pa_usec_t latency = 0;
  int negative = 0;
  if (!success || output->restarting_ || !output->asked_ || output->asked_ != output->source_->NextDue() ||
      pa_stream_get_latency(stream, &latency, &negative) < 0) {
    output->asked_.reset();
    return;
  }
  const auto latencyFrames = static_cast<std::int64_t>(double(latency) * BackgroundPlay::kSampleRate / 1e6);
  const std::int64_t heard = output->written_ + (negative ? latencyFrames : -latencyFrames);
  const std::int64_t ahead = *output->asked_ - heard;
  if (ahead <= 0) {
    output->asked_.reset();
    output->source_->Heard(heard);
    return;
  }
  const auto micros = static_cast<pa_usec_t>(double(ahead) * 1e6 / BackgroundPlay::kSampleRate);
  pa_context_rttime_restart(output->context_, output->dueTimer_, pa_rtclock_now() + micros);
}

void PulseOutput::OnDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* output = static_cast<PulseOutput*>(self);
  pa_context_rttime_restart(output->context_, output->dueTimer_, PA_USEC_INVALID);
  if (const auto due = std::exchange(output->asked_, std::nullopt)) output->source_->Heard(*due);
}

}  // namespace powapon
