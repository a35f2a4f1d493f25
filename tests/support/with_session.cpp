// Runs a command on a desktop of its own: an X server with openbox (or without, when asked) and,
// when asked, a sound server with a null sink; all of it ends with the command. Before the command
// starts it prints the variables the command gets, one NAME='value' line each, then "# ready"; the
// sound server's processes are in POWAPON_SOUND_SERVER_PIDS, its log in POWAPON_SOUND_SERVER_LOG
// and its null sink in POWAPON_SINK. With no command it holds the desktop until it is sent
// SIGTERM, SIGINT or SIGHUP, or its parent ends.
//
// Usage: with_session [--no-window-manager] [--sound=pulseaudio|pipewire|none] [command [argument...]]
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/private_sound_server.h"
#include "support/x_session.h"

namespace powapon::testing {
namespace {

volatile sig_atomic_t stopAsked = 0;

void AskToStop(int) { stopAsked = 1; }

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Joined(const std::vector<pid_t>& pids) {
  std::string text;
  for (pid_t pid : pids) text += (text.empty() ? "" : " ") + std::to_string(pid);
  return text;
}

// The command with the variables added, on this program's own terminal and standard streams; its
// exit code, or 128 + the signal that ended it. A stop asked meanwhile is passed on to it.
int RunInForeground(const std::vector<std::string>& command, const std::map<std::string, std::string>& environment) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::perror(argv[0]);
    ::_exit(127);
  }
  bool passedOn = false;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, 0);
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (ended < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (stopAsked && !passedOn) {
      ::kill(child, SIGTERM);
      passedOn = true;
    }
  }
}

int Usage() {
  std::cerr << "usage: with_session [--no-window-manager] [--sound=pulseaudio|pipewire|none] [command [argument...]]\n";
  return 2;
}

int Run(int argc, char** argv) {
  std::optional<SoundServerKind> sound;
  int first = 1;
  bool windowManager = true;
  if (first < argc && std::string(argv[first]) == "--no-window-manager") {
    windowManager = false;
    ++first;
  }
  if (first < argc && std::string(argv[first]).starts_with("--sound=")) {
    const std::string kind = std::string(argv[first++]).substr(8);
    if (kind == "pulseaudio") {
      sound = SoundServerKind::kPulseAudio;
    } else if (kind == "pipewire") {
      sound = SoundServerKind::kPipeWire;
    } else if (kind != "none") {
      return Usage();
    }
  }
  const std::vector<std::string> command(argv + first, argv + argc);

  // Without SA_RESTART: a stop asked interrupts the wait for the command.
  struct sigaction stop = {};
  stop.sa_handler = AskToStop;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &stop, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() == 1) return 1;

  XSession x(windowManager);
  std::unique_ptr<PrivateSoundServer> server;
  std::map<std::string, std::string> environment = x.Environment();
  if (sound) {
    server = std::make_unique<PrivateSoundServer>(*sound);
    environment.merge(server->DesktopEnvironment());
    environment["POWAPON_SOUND_SERVER_PIDS"] = Joined(server->ServerPids());
    environment["POWAPON_SOUND_SERVER_LOG"] = server->LogFile().string();
    environment["POWAPON_SINK"] = server->Sink();
  }
  for (const auto& [name, value] : environment) std::cout << name << '=' << ShellQuoted(value) << '\n';
  std::cout << "# ready" << std::endl;

  if (command.empty()) {
    // Blocked until sigsuspend, so that a signal cannot come between the check and the wait.
    sigset_t stopSignals, before;
    sigemptyset(&stopSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, signal);
    sigprocmask(SIG_BLOCK, &stopSignals, &before);
    while (!stopAsked) sigsuspend(&before);
    return 0;
  }
  return RunInForeground(command, environment);
}

}  // namespace
}  // namespace powapon::testing

int main(int argc, char** argv) {
  try {
    return powapon::testing::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "with_session: " << error.what() << '\n';
    return 1;
  }
}
