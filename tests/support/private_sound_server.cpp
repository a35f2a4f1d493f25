#include "support/private_sound_server.h"

#include <stdlib.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "support/eventually.h"

namespace powapon::testing {
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

constexpr const char* kSinkName = "powapon_test_sink";

// A number pactl gives, or -1 for one that is not a number or out of range: pipewire-pulse names
// the sink of a stream not linked yet 4294967295.
int NumberOrNone(const std::string& text) {
  int number = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : -1;
}

// A loaded machine may take its time starting a server.
constexpr auto kStartTimeout = 30s;

std::string ReadFrom(const fs::path& path, std::size_t from, std::size_t to) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(std::streamoff(from));
  std::string text(to > from ? to - from : 0, '\0');
  file.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(file.gcount()));
  return text;
}

}  // namespace

std::string KindName(SoundServerKind kind) { return kind == SoundServerKind::kPipeWire ? "PipeWire" : "PulseAudio"; }

PrivateSoundServer::PrivateSoundServer(SoundServerKind kind) : kind_(kind), scratch_("powapon-sound-") {
  const fs::path runtime = scratch_.Path() / "runtime";
  socket_ = kind == SoundServerKind::kPipeWire ? runtime / "pulse" / "native" : scratch_.Path() / "pulse.sock";
  log_ = scratch_.Path() / "server.log";
  for (const char* folder : {"home", "config", "runtime", "state"}) fs::create_directory(scratch_.Path() / folder);
  fs::permissions(runtime, fs::perms::owner_all);
  Start();
}

PrivateSoundServer::~PrivateSoundServer() { Stop(); }

void PrivateSoundServer::Restart() {
  Stop();
  Start();
}

void PrivateSoundServer::Start() {
  const std::map<std::string, std::string> environment = {
      {"HOME", (scratch_.Path() / "home").string()},
      {"XDG_CONFIG_HOME", (scratch_.Path() / "config").string()},
      {"XDG_RUNTIME_DIR", (scratch_.Path() / "runtime").string()},
      {"XDG_STATE_HOME", (scratch_.Path() / "state").string()},
      {"PULSE_RUNTIME_PATH", (scratch_.Path() / "runtime").string()},
      {"PULSE_STATE_PATH", (scratch_.Path() / "state").string()},
  };
  // Sockets left by the last run would pass for the new server's.
  fs::remove(socket_);
  fs::remove(scratch_.Path() / "cli");
  if (kind_ == SoundServerKind::kPipeWire) {
    StartPipeWire(environment);
  } else {
    StartPulseAudio(environment);
  }
  if (!Eventually([&] { return FindSink(); }, kStartTimeout, 100ms)) Fail("it shows no null sink");
}

void PrivateSoundServer::StartPulseAudio(const std::map<std::string, std::string>& environment) {
  // No default script (-n): the server has the null sink and the socket we load and nothing else.
  // The null sink does without rewinds: with them, this server left every other new stream
  // stalled, its buffer full and never read.
  Process& server = Launch(
      {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
       "--no-cpu-limit", std::string("--load=module-null-sink norewinds=1 sink_name=") + kSinkName,
       "--load=module-native-protocol-unix socket=" + socket_.string() + " auth-anonymous=1",
       "--load=module-cli-protocol-unix socket=" + (scratch_.Path() / "cli").string(), "-vvv", "--log-target=stderr"},
      environment, log_.filename().string());
  if (!Eventually([&] { return !server.Running() || Pactl({"info"}).has_value(); }, kStartTimeout, 100ms) ||
      !server.Running()) {
    Fail("pulseaudio does not answer");
  }
}

// pipewire first, wireplumber to link the streams, then pipewire-pulse, each waited for by its
// socket; the null sink is made through pipewire-pulse. pipewire and pipewire-pulse log at the
// level that reports dropouts, both into the one log.
void PrivateSoundServer::StartPipeWire(const std::map<std::string, std::string>& base) {
  const fs::path runtime = scratch_.Path() / "runtime";
  const fs::path bus = runtime / "bus";
  fs::remove(bus);
  fs::remove(runtime / "pipewire-0");
  auto environment = base;
  // pipewire-pulse would make its socket in PulseAudio's runtime folder, not in pulse/ under
  // XDG_RUNTIME_DIR.
  environment.erase("PULSE_RUNTIME_PATH");
  environment.erase("PULSE_STATE_PATH");
  environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus.string();
  Launch({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus.string()}, environment,
         "dbus.out");
  if (!Eventually([&] { return fs::exists(bus); }, kStartTimeout, 50ms)) Fail("dbus-daemon made no bus");

  auto logged = environment;
  logged["PIPEWIRE_DEBUG"] = "3";
  Launch({"pipewire"}, logged, log_.filename().string());
  if (!Eventually([&] { return fs::exists(runtime / "pipewire-0"); }, kStartTimeout, 50ms))
    Fail("pipewire made no socket");
  Launch({"wireplumber"}, environment, "wireplumber.out");
  Launch({"pipewire-pulse"}, logged, log_.filename().string());
  if (!Eventually([&] { return fs::exists(socket_) && Pactl({"info"}).has_value(); }, kStartTimeout, 100ms))
    Fail("pipewire-pulse does not answer");
  if (!Pactl({"load-module", "module-null-sink", std::string("sink_name=") + kSinkName}) ||
      !Pactl({"set-default-sink", kSinkName})) {
    Fail("pipewire-pulse made no null sink");
  }
}

Process& PrivateSoundServer::Launch(const std::vector<std::string>& argv,
                                    const std::map<std::string, std::string>& environment, const std::string& output) {
  processes_.push_back(std::make_unique<Process>(argv, environment, (scratch_.Path() / output).string()));
  return *processes_.back();
}

// This pactl cannot end a stream; pacmd finds the server's command socket, and its process id, in
// the folder it is given.
bool PrivateSoundServer::KillStream(int index) const {
  if (kind_ != SoundServerKind::kPulseAudio || processes_.empty()) return false;
  std::ofstream(scratch_.Path() / "pid") << processes_.front()->pid() << '\n';
  return RunCommand({"pacmd", "kill-sink-input", std::to_string(index)},
                    {{"PULSE_RUNTIME_PATH", scratch_.Path().string()}}, 10s)
      .has_value();
}

void PrivateSoundServer::Stop() {
  while (!processes_.empty()) processes_.pop_back();
  sinkIndex_ = -1;
}

void PrivateSoundServer::Fail(const std::string& what) {
  const std::size_t size = LogMark();
  const std::string output = ReadFrom(log_, size > 4096 ? size - 4096 : 0, size);
  Stop();
  throw std::runtime_error("the private " + KindName(kind_) + " server did not start: " + what + "\n" + output);
}

bool PrivateSoundServer::FindSink() {
  // "list short sinks": one line a sink, its index first and its name second.
  std::istringstream sinks(Pactl({"list", "short", "sinks"}).value_or(""));
  for (std::string line; std::getline(sinks, line);) {
    std::istringstream fields(line);
    int index = -1;
    std::string name;
    if (fields >> index >> name && name == kSinkName) sinkIndex_ = index;
  }
  return sinkIndex_ >= 0;
}

std::map<std::string, std::string> PrivateSoundServer::Environment() const {
  // The cookie and client settings are the scratch folder's too: a client never writes the
  // user's own cookie, and the user's client settings cannot send it elsewhere.
  return {{"PULSE_SERVER", "unix:" + socket_.string()},
          {"PULSE_COOKIE", (scratch_.Path() / "cookie").string()},
          {"PULSE_CLIENTCONFIG", (scratch_.Path() / "client.conf").string()}};
}

std::map<std::string, std::string> PrivateSoundServer::DesktopEnvironment() const {
  auto environment = Environment();
  for (const auto& [name, folder] : {std::pair{"HOME", "home"},
                                     {"XDG_CONFIG_HOME", "config"},
                                     {"XDG_RUNTIME_DIR", "runtime"},
                                     {"XDG_STATE_HOME", "state"}})
    environment[name] = (scratch_.Path() / folder).string();
  if (kind_ == SoundServerKind::kPipeWire)
    environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (scratch_.Path() / "runtime" / "bus").string();
  return environment;
}

// On PipeWire the first process is the session bus.
std::vector<pid_t> PrivateSoundServer::ServerPids() const {
  std::vector<pid_t> pids;
  for (std::size_t i = kind_ == SoundServerKind::kPipeWire ? 1 : 0; i < processes_.size(); ++i)
    pids.push_back(processes_[i]->pid());
  return pids;
}

std::string PrivateSoundServer::Sink() const { return kSinkName; }

std::string PrivateSoundServer::Monitor() const { return Sink() + ".monitor"; }

std::optional<std::string> PrivateSoundServer::Pactl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> argv = {"pactl"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto environment = Environment();
  // The listing's labels are English only then.
  environment["LC_ALL"] = "C";
  return RunCommand(argv, environment, std::chrono::seconds(10));
}

// pactl's plain listing: its JSON listing cannot carry names outside ASCII, such as the toy's.
std::optional<std::vector<PrivateSoundServer::Stream>> PrivateSoundServer::Streams() const {
  const auto answer = Pactl({"list", "sink-inputs"});
  if (!answer) return std::nullopt;
  std::vector<Stream> streams;
  int sink = -1;
  const auto keep = [&] {
    if (!streams.empty() && sink != sinkIndex_) streams.pop_back();
  };
  std::istringstream lines(*answer);
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    const std::string text = line.substr(start);
    const auto value = [&](const std::string& key) -> std::optional<std::string> {
      if (!text.starts_with(key)) return std::nullopt;
      std::string rest = text.substr(key.size());
      if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
      return rest;
    };
    if (const auto index = value("Sink Input #")) {
      keep();
      streams.push_back({});
      streams.back().index = NumberOrNone(*index);
      sink = -1;
    } else if (streams.empty()) {
      continue;
    } else if (const auto at = value("Sink: ")) {
      sink = NumberOrNone(*at);
    } else if (const auto corked = value("Corked: ")) {
      streams.back().corked = *corked == "yes";
    } else if (const auto pid = value("application.process.id = ")) {
      streams.back().pid = pid_t(NumberOrNone(*pid));
    } else if (const auto media = value("media.name = ")) {
      streams.back().mediaName = *media;
    } else if (const auto application = value("application.name = ")) {
      streams.back().applicationName = *application;
    } else if (const auto icon = value("application.icon_name = ")) {
      streams.back().iconName = *icon;
    } else if (const auto role = value("media.role = ")) {
      streams.back().role = *role;
    }
  }
  keep();
  return streams;
}

std::optional<PrivateSoundServer::Stream> PrivateSoundServer::StreamOf(pid_t pid) const {
  for (const Stream& stream : Streams().value_or(std::vector<Stream>{}))
    if (stream.pid == pid) return stream;
  return std::nullopt;
}

std::size_t PrivateSoundServer::LogMark() const {
  std::error_code error;
  const auto size = fs::file_size(log_, error);
  return error ? 0 : std::size_t(size);
}

std::vector<std::string> PrivateSoundServer::Underruns(const std::string& mediaName, std::size_t from,
                                                       std::size_t to) const {
  // The server's threads (and for PipeWire its two processes) share the log, so a line may be
  // broken by another's; looking for the words alone still finds it.
  const auto ofStream = [&](const std::string& line) {
    if (kind_ == SoundServerKind::kPipeWire) {
      return line.find("[" + mediaName + "]: UNDERFLOW") != std::string::npos ||
             (line.find("(" + mediaName + "-") != std::string::npos &&
              line.find(") client too slow!") != std::string::npos);
    }
    const auto at = line.find(" underrun of '" + mediaName + "'");
    if (at == std::string::npos) return false;
    const std::string before = line.substr(0, at);
    return before.ends_with("Actual") || before.ends_with("Implicit");
  };
  std::vector<std::string> lines;
  std::istringstream log(ReadFrom(log_, from, to));
  for (std::string line; std::getline(log, line);)
    if (ofStream(line)) lines.push_back(line);
  return lines;
}

}  // namespace powapon::testing
