/*
 * Runs parec as a child process and collects its output through a pipe. A reader thread turns the
 * bytes into floats and notes, for each piece, the total sample count and the arrival time.
 * HeardAt and SampleAt use those notes to convert between sample positions and clock times. The
 * mutex guards the samples and the notes, which the reader extends while other threads ask for
 * them.
 */
#include "monitor_recording.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

extern char** environ;

namespace powapon::testing {

MonitorRecording::MonitorRecording(const PrivateSoundServer& server, int rate) : rate_(rate) {
  // Small pieces put the sound on the clock closely. PipeWire, though, runs its whole graph at the
  // shortest latency a stream asks for: 10 ms would drive it at 256-frame cycles, where its server for
  // PulseAudio clients misses turns (a gap in what is recorded), while the program alone lets it run
  // the 2048-frame cycles a listener's desktop runs.
  const int latencyMs = server.Kind() == SoundServerKind::kPipeWire ? 50 : 10;
  std::vector<std::string> argv = {
      "parec",        "--device=" + server.Monitor(), "--rate=" + std::to_string(rate),
      "--channels=1", "--format=float32le",           "--latency-msec=" + std::to_string(latencyMs)};
  const auto extra = server.Environment();
  std::vector<std::string> env;
  // Variables that the server sets itself are left out of the inherited ones, so that no name
  // appears twice.
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    if (!extra.count(text.substr(0, text.find('=')))) env.push_back(text);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  // These pointers reach into the strings of argv and env, so neither vector may change before the
  // spawn.
  std::vector<char*> args, envp;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int fds[2];
  // Close-on-exec leaves parec only the copy on its standard output. Once the parent closes its
  // own write end, the pipe ends when parec does.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int failed = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (failed) {
    ::close(fds[0]);
    throw std::runtime_error("parec could not be started");
  }
  pipe_ = fds[0];
  reader_ = std::thread(&MonitorRecording::Read, this);
}

// The order matters: parec's end closes the pipe, which makes the blocked read return and lets the
// thread be joined. Only then may the descriptor be closed.
MonitorRecording::~MonitorRecording() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  reader_.join();
  ::close(pipe_);
}

void MonitorRecording::Read() {
  std::vector<char> bytes;
  char piece[4096];
  for (;;) {
    const ssize_t got = ::read(pipe_, piece, sizeof piece);
    if (got <= 0) return;
    const Clock::time_point now = Clock::now();
    bytes.insert(bytes.end(), piece, piece + got);
    // A read may end inside a float: 1026 bytes give 256 samples, and the other 2 bytes wait for
    // the next read.
    const std::size_t whole = bytes.size() / sizeof(float);
    std::lock_guard lock(mutex_);
    const std::size_t before = sound_.size();
    sound_.resize(before + whole);
    std::memcpy(sound_.data() + before, bytes.data(), whole * sizeof(float));
    bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(whole * sizeof(float)));
    if (whole > 0) arrivals_.emplace_back(sound_.size(), now);
  }
}

std::vector<float> MonitorRecording::Sound() const {
  std::lock_guard lock(mutex_);
  return sound_;
}

double MonitorRecording::Seconds() const {
  std::lock_guard lock(mutex_);
  return double(sound_.size()) / rate_;
}

MonitorRecording::Clock::time_point MonitorRecording::HeardAt(std::size_t sample) const {
  std::lock_guard lock(mutex_);
  // Finds the first piece that ends after the sample. With pieces ending at 100 and 300 and a rate
  // of 1000, sample 249 lies in the second, 50 samples before its end, so it was heard 50 ms
  // before that piece arrived.
  const auto piece = std::lower_bound(arrivals_.begin(), arrivals_.end(), sample + 1,
                                      [](const auto& arrival, std::size_t end) { return arrival.first < end; });
  // A sample not yet recorded counts as infinitely late.
  if (piece == arrivals_.end()) return Clock::time_point::max();
  const auto later = std::chrono::duration<double>(double(piece->first - sample - 1) / rate_);
  return piece->second - std::chrono::duration_cast<Clock::duration>(later);
}

std::size_t MonitorRecording::SampleAt(Clock::time_point time) const {
  std::lock_guard lock(mutex_);
  const auto piece = std::lower_bound(arrivals_.begin(), arrivals_.end(), time,
                                      [](const auto& arrival, Clock::time_point t) { return arrival.second < t; });
  // A time after the last arrival gives the current end of the recording.
  if (piece == arrivals_.end()) return sound_.size();
  // Counts back from the piece's end: 10 ms at 22050 is 220.5, cut to 220 samples. The minimum
  // keeps times before the recording at sample 0.
  const double earlier = std::chrono::duration<double>(piece->second - time).count() * rate_;
  return piece->first - std::min(piece->first, std::size_t(earlier));
}

}  // namespace powapon::testing
