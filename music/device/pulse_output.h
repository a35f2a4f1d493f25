#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "music/sound_output.h"

namespace powapon {

// A playback stream on a PulseAudio server, or on PipeWire's server for PulseAudio clients. The
// stream holds a large buffer (three seconds) and asks for more each time half of it has played,
// about once every one and a half seconds; the server drops what it holds at once when told to
// flush, and tells how far behind the listener is. libpulse offers all three, on either server,
// where FluidSynth's own drivers and the simple API offer neither the buffer nor the flush.
// Everything runs on one thread, in a main loop of our own that sleeps until the server asks for
// sound, the wakeup rings, or a report falls due.
class PulseOutput final : public SoundOutput {
 public:
  // Connects to the server and opens a stream named after the toy; nothing when there is no
  // server, it does not answer within a few seconds, it refuses the stream, or quit is set
  // meanwhile (a ring of the wakeup ends the wait for the server to look at it).
  static std::unique_ptr<PulseOutput> Connect(const Wakeup& wakeup, const std::atomic<bool>& quit);
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  void Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) override;

 private:
  PulseOutput();
  bool OpenStream();
  bool WaitUntilReady(bool stream);
  void Service();
  void Write();
  std::size_t Gather(std::size_t frames);
  void AskWhenDue();
  static void OnWake(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self);
  static void OnRestartPosition(pa_stream*, int success, void* self);
  static void OnLatency(pa_stream*, int success, void* self);
  static void OnDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;

  SoundSource* source_ = nullptr;
  const Wakeup* wakeup_ = nullptr;
  const std::atomic<bool>* quit_ = nullptr;
  pa_time_event* dueTimer_ = nullptr;
  std::vector<float> buffer_;
  std::vector<std::int16_t> samples_;
  std::size_t pieceFrames_ = 0;        // what one write hands on after the first
  std::int64_t written_ = 0;           // the stream's write index, in frames
  bool restarting_ = false;            // flushed, waiting for the new write index
  bool first_ = true;                  // the next write is the first after a restart
  bool corked_ = true;                 // paused: before the first sound, and while the source is at rest
  std::optional<std::int64_t> asked_;  // the due position a latency request is out for
};

}  // namespace powapon
