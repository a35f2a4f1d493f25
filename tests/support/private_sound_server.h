#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// The two sound servers a desktop plays through: PulseAudio itself, or PipeWire with its server for
// PulseAudio clients (pipewire-pulse) and its session manager (wireplumber).
enum class SoundServerKind { kPulseAudio, kPipeWire };

// "PulseAudio" or "PipeWire", as test names carry it.
std::string KindName(SoundServerKind kind);

// A sound server of the test's own: one null sink, a socket and a log in a scratch folder, and its
// home, runtime, config and state folders there too (and, for PipeWire, a session bus of its own),
// so that neither it nor its clients touch the user's own sound server or settings. Both kinds
// are asked through pactl, which pipewire-pulse answers as PulseAudio does.
class PrivateSoundServer {
 public:
  // Starts the server and waits until it answers; throws when it does not.
  explicit PrivateSoundServer(SoundServerKind kind = SoundServerKind::kPulseAudio);
  // Stops every process it started by its id and removes the scratch folder.
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  SoundServerKind Kind() const { return kind_; }

  // Stops the server (for PipeWire the whole stack) and starts it again on the same socket and
  // folders, with the null sink set up again; returns once it answers, throws when it does not.
  void Restart();
  // The two halves of a restart, for a test that looks in between.
  void Stop();
  void Start();

  // What a client's environment needs to play on this server and on no other.
  std::map<std::string, std::string> Environment() const;
  // Environment() and the server's own home, runtime, config and state folders (and its session
  // bus on PipeWire), as a whole desktop around it has them: what native PipeWire tools need.
  std::map<std::string, std::string> DesktopEnvironment() const;
  // The processes that serve the sound, without the session bus.
  std::vector<pid_t> ServerPids() const;

  // A playback stream on the null sink.
  struct Stream {
    int index = -1;
    pid_t pid = 0;  // application.process.id
    std::string mediaName;
    std::string applicationName;
    std::string iconName;
    std::string role;
    bool corked = false;
  };
  // The playback streams on the null sink now, or nothing when the server could not be asked.
  std::optional<std::vector<Stream>> Streams() const;
  // The stream that process plays now, if any.
  std::optional<Stream> StreamOf(pid_t pid) const;
  // Ends a playback stream as the desktop's mixer or an unplugged device does; PulseAudio only
  // (false on PipeWire).
  bool KillStream(int index) const;

  // A place in the server's log: its length now. Marks bound the span an underrun check looks at;
  // the log goes on across a restart.
  std::size_t LogMark() const;
  // The dropouts the server logged between two marks for streams of that media name, one log line
  // each. PulseAudio: "Actual underrun of '...'" or "Implicit underrun of '...'", the stream's
  // buffer ran dry. PipeWire: "[...]: UNDERFLOW" (the same, from pipewire-pulse) or "(...) client
  // too slow!" (the stream's node missed its turn in the graph's cycle, which is as audible).
  std::vector<std::string> Underruns(const std::string& mediaName, std::size_t from, std::size_t to) const;

  const std::filesystem::path& LogFile() const { return log_; }
  // The null sink, and the source that hears everything played on it.
  std::string Sink() const;
  std::string Monitor() const;

 private:
  void StartPulseAudio(const std::map<std::string, std::string>& environment);
  void StartPipeWire(const std::map<std::string, std::string>& environment);
  // Starts a process of the server, its output into the scratch folder's file of that name.
  Process& Launch(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                  const std::string& output);
  bool FindSink();
  [[noreturn]] void Fail(const std::string& what);
  std::optional<std::string> Pactl(const std::vector<std::string>& arguments) const;

  SoundServerKind kind_;
  TempFolder scratch_;
  std::filesystem::path socket_;
  std::filesystem::path log_;
  // In the order they were started; stopped the other way round.
  std::vector<std::unique_ptr<Process>> processes_;
  int sinkIndex_ = -1;
};

}  // namespace powapon::testing
