/*
 * Starts up to three helper processes in a fixed order, a D-Bus daemon, a probe that serves on it
 * and, if asked for, a probe that listens, and turns what they print into pairs and names for the
 * tests. Each writes to its own file in one scratch folder. The constructor waits for a marker in
 * that file before it goes on, since both probes need the address the daemon prints. MessageBoxes
 * and Objects run the probe afresh for each call, while NamesAnnounced reads the file the listener
 * keeps adding to.
 */
#include "accessibility.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "support/eventually.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace fs = std::filesystem;
namespace {

// A bus of the test's own: anyone may talk to anyone, and nothing is started on demand.
void WriteBusConfig(const fs::path& file, const fs::path& socketFolder) {
  std::ofstream(file) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << socketFolder.string()
                      << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

// Undoes the probe's Escaped in one pass from left to right, so that an escaped backslash before
// an n is not taken for a line break: two backslashes and an n become one backslash and an n. A
// lone backslash at the very end is kept.
std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[++i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// The probe's answer, one pair of escaped texts a line with a tab between.
std::vector<std::pair<std::string, std::string>> AskProbe(const std::string& question, const std::string& address) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const auto out = RunCommand({POWAPON_ACCESSIBILITY_PROBE, question, address});
  // A failed run gives the same empty list as a program with nothing to show; callers cannot tell
  // the two apart.
  if (!out) return pairs;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    // Escaped leaves tabs alone, so only the first one divides the line and later ones stay in the
    // second text.
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    pairs.emplace_back(Unescaped(line.substr(0, tab)), Unescaped(line.substr(tab + 1)));
  }
  return pairs;
}

}  // namespace

AccessibilityBus::AccessibilityBus(Listener listener) : scratch_("powapon-bus-") {
  WriteBusConfig(scratch_.Path() / "bus.conf", scratch_.Path());
  const fs::path daemonOutput = scratch_.Path() / "daemon.out";
  // With --nofork the daemon stays the process that daemon_ holds instead of detaching itself.
  daemon_ = std::make_unique<Process>(
      std::vector<std::string>{"dbus-daemon", "--config-file=" + (scratch_.Path() / "bus.conf").string(), "--nofork",
                               "--print-address=1"},
      std::map<std::string, std::string>{}, daemonOutput.string());
  if (!Eventually([&] { return ReadText(daemonOutput).find("unix:") != std::string::npos; }, std::chrono::seconds(20)))
    throw std::runtime_error("dbus-daemon did not start: " + ReadText(daemonOutput));
  const std::string out = ReadText(daemonOutput);
  const auto start = out.find("unix:");
  // For "unix:path=/x,guid=1" and a line break, start is 0 and the length 19, so the line break
  // stays out of the address.
  address_ = out.substr(start, out.find('\n', start) - start);

  const fs::path launcherOutput = scratch_.Path() / "launcher.out";
  launcher_ = std::make_unique<Process>(std::vector<std::string>{POWAPON_ACCESSIBILITY_PROBE, "serve", address_},
                                        std::map<std::string, std::string>{}, launcherOutput.string());
  if (!Eventually([&] { return ReadText(launcherOutput).find("ready") != std::string::npos; },
                  std::chrono::seconds(20)))
    throw std::runtime_error("the accessibility bus did not start: " + ReadText(launcherOutput));

  if (listener == Listener::None) return;
  listener_ = std::make_unique<Process>(std::vector<std::string>{POWAPON_ACCESSIBILITY_PROBE, "hear", address_},
                                        std::map<std::string, std::string>{}, HeardFile().string());
  if (!Eventually([&] { return ReadText(HeardFile()).find("ready") != std::string::npos; }, std::chrono::seconds(20)))
    throw std::runtime_error("the listener did not start: " + ReadText(HeardFile()));
}

AccessibilityBus::~AccessibilityBus() {
  // The clients go before the daemon they are connected to. If the constructor throws, this body
  // does not run, but the members are then destroyed in reverse order of declaration, which gives
  // the same sequence, with the scratch folder last.
  listener_.reset();
  launcher_.reset();
  daemon_.reset();
}

std::map<std::string, std::string> AccessibilityBus::Environment() const {
  return {{"DBUS_SESSION_BUS_ADDRESS", address_}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}};
}

std::vector<AccessibilityBus::Box> AccessibilityBus::MessageBoxes() const {
  std::vector<Box> boxes;
  for (auto& [title, text] : AskProbe("boxes", address_)) boxes.push_back({title, text});
  return boxes;
}

std::vector<AccessibilityBus::Object> AccessibilityBus::Objects() const {
  std::vector<Object> objects;
  for (auto& [role, name] : AskProbe("objects", address_)) objects.push_back({role, name});
  return objects;
}

std::vector<std::string> AccessibilityBus::NamesAnnounced() const {
  std::vector<std::string> names;
  // Read from the start each time, so a later call repeats the earlier names, and a name announced
  // twice is listed twice.
  std::istringstream lines(ReadText(HeardFile()));
  std::string line;
  std::getline(lines, line);  // "ready"
  while (std::getline(lines, line)) names.push_back(Unescaped(line));
  return names;
}

}  // namespace powapon::testing
