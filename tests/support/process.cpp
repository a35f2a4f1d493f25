/*
 * Starts child programs with fork and exec and polls them with a non-blocking waitpid. Wait stores
 * the exit code once it has reaped the child, and Running, Signal and Stop all rely on that stored
 * code. RunCommand builds on the same class, collecting output through a temporary file.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "support/read_bytes.h"

extern char** environ;

namespace powapon::testing {
namespace {

// Inherited entries that extra also names are left out, so an override never competes with a
// second entry of the same name.
std::vector<std::string> Environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    if (!extra.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : extra) env.push_back(name + "=" + value);
  return env;
}

// The pointers borrow the strings' own buffers, so the vector passed in must outlive them
// unchanged. exec needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra,
                 const std::string& outputFile, const std::string& workingDirectory,
                 const std::function<void()>& beforeStart) {
  // Built before the fork: in a child forked from a threaded process, allocating could block on a
  // lock another thread held.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(extra);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  const std::string output = outputFile.empty() ? "/dev/null" : outputFile;

  // posix_spawn has no portable way to change the working directory; a forked child does it.
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setpgid(0, 0);
    // Should the test itself be killed, its children end with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int in = ::open("/dev/null", O_RDONLY);
    // Appending lets several processes share one log, and lets a restarted server continue it.
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
    if (beforeStart) beforeStart();
    ::execvpe(argp[0], argp.data(), envp.data());
    ::_exit(127);
  }
}

Process::~Process() { Stop(); }

bool Process::Running() { return !Wait(std::chrono::milliseconds(0)); }

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  if (exitCode_ || pid_ <= 0) return exitCode_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // Death by signal is reported the shell's way: SIGKILL, 9, gives 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (r < 0) return exitCode_;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Process::Signal(int signal) {
  // Once reaped, the process id may belong to another process, so nothing is sent.
  if (pid_ > 0 && !exitCode_) ::kill(pid_, signal);
}

void Process::Stop() {
  if (pid_ <= 0 || exitCode_) return;
  Signal(SIGTERM);
  if (!Wait(std::chrono::seconds(1))) {
    Signal(SIGKILL);
    Wait(std::chrono::seconds(5));
  }
}

std::optional<std::string> RunCommand(const std::vector<std::string>& argv,
                                      const std::map<std::string, std::string>& extra,
                                      std::chrono::milliseconds timeout) {
  char name[] = "/tmp/powapon-command-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  std::optional<int> code;
  {
    // The inner scope ends the process, even after a timeout, before its output is read and
    // deleted.
    Process process(argv, extra, name);
    code = process.Wait(timeout);
  }
  std::string text = ReadText(name);
  ::unlink(name);
  // An empty code, as after a timeout, also differs from 0.
  if (code != 0) return std::nullopt;
  return text;
}

}  // namespace powapon::testing
