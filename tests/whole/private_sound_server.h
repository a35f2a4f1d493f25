#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// A PulseAudio server of the test's own: one null sink, a socket and a debug log in a scratch
// folder, and its home, runtime and state folders there too, so that neither it nor its clients
// touch the user's own sound server or settings.
class PrivateSoundServer {
 public:
  // Starts the server and waits until it answers; throws when it does not.
  PrivateSoundServer();
  // Stops the server by its id and removes the scratch folder.
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // What a client's environment needs to play on this server and on no other.
  std::map<std::string, std::string> Environment() const;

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

  // A place in the server's log: its length now. Marks bound the span an underrun check looks at.
  std::size_t LogMark() const;
  // The underruns ("Actual underrun of '...'" or "Implicit underrun of '...'") the server logged
  // between two marks for streams of that media name, one log line each.
  std::vector<std::string> Underruns(const std::string& mediaName, std::size_t from, std::size_t to) const;

  const std::filesystem::path& LogFile() const { return log_; }
  // The source that hears everything played on the null sink.
  std::string Monitor() const;

 private:
  std::optional<std::string> Pactl(const std::vector<std::string>& arguments) const;

  TempFolder scratch_;
  std::filesystem::path socket_;
  std::filesystem::path log_;
  std::unique_ptr<Process> server_;
  int sinkIndex_ = -1;
};

}  // namespace powapon::testing
