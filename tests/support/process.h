#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace powapon::testing {

// A child process that the test started and ends by its id, at the latest when this is destroyed.
class Process {
 public:
  // Starts argv[0] (looked up in PATH) with the current environment plus extra; stdout and
  // stderr go to outputFile when one is given, else to /dev/null. beforeStart runs in the new
  // process just before the program replaces it (only calls safe after fork: no allocation, no
  // locks), to set what the program inherits, such as ignored signals or limits.
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra = {},
          const std::string& outputFile = "", const std::string& workingDirectory = "",
          const std::function<void()>& beforeStart = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // The exit code once the process has ended within the timeout; a death by signal s gives 128 + s.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  void Signal(int signal);
  // SIGTERM, then SIGKILL if it has not ended within a second.
  void Stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

// Runs a command to its end within the timeout and returns what it printed on stdout, or nothing
// when it failed or ran too long.
std::optional<std::string> RunCommand(const std::vector<std::string>& argv,
                                      const std::map<std::string, std::string>& extra = {},
                                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace powapon::testing
