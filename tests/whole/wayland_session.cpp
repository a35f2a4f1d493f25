/*
 * Runs one headless weston for a test, from start-up to teardown. The constructor fills a scratch
 * folder with the runtime folder, the screenshots and the logs, then holds the caller until a
 * client could connect. Environment() is built from the socket and display settled there, and
 * Screenshot() uses it to reach the same compositor.
 */
#include "wayland_session.h"

#include <regex>
#include <stdexcept>

#include "support/eventually.h"
#include "support/read_bytes.h"
#include "test_app_folder.h"

namespace powapon::testing {
namespace fs = std::filesystem;

WaylandSession::WaylandSession(bool withXWayland) : runtime_(scratch_.Path() / "runtime") {
  fs::create_directory(runtime_);
  // The XDG base directory specification wants this folder open to its owner alone, mode 0700,
  // whatever the umask left.
  fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory(scratch_.Path() / "shots");
  socket_ = "wayland-" + scratch_.Path().filename().string();
  // XWayland, like any X server, puts its socket in /tmp/.X11-unix; weston does not make the folder.
  if (withXWayland && !fs::exists("/tmp/.X11-unix")) {
    fs::create_directory("/tmp/.X11-unix");
    // Mode 1777 is set apart from the creation because the umask would trim it.
    fs::permissions("/tmp/.X11-unix", fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  }

  // --debug lets the screenshooter in.
  std::vector<std::string> argv = {"weston",
                                   "--backend=headless-backend.so",
                                   "--use-pixman",
                                   "--debug",
                                   "--socket=" + socket_,
                                   "--idle-time=0",
                                   "--log=" + (scratch_.Path() / "weston.log").string()};
  if (withXWayland) argv.push_back("--xwayland");
  weston_ = std::make_unique<Process>(argv, std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.string()}},
                                      (scratch_.Path() / "weston.out").string());

  // Weston is ready once its socket is there and, with XWayland, once it names the X display.
  const std::regex listening("xserver listening on display (:[0-9]+)");
  const bool ready = Eventually(
      [&] {
        // A weston that has exited is not ready, even if its socket file is still there.
        if (!weston_->Running() || !fs::exists(runtime_ / socket_)) return false;
        if (!withXWayland) return true;
        std::smatch match;
        const std::string log = Log();
        if (!std::regex_search(log, match, listening)) return false;
        // The group keeps the colon: "xserver listening on display :1" gives ":1", which serves as
        // DISPLAY unchanged.
        xDisplay_ = match[1];
        return true;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(50));
  if (!ready) {
    throw std::runtime_error("weston did not start: " + Log() + ReadBytes(scratch_.Path() / "weston.out").value_or(""));
  }
}

// weston_ is declared last and so destroyed first, while the scratch folder it writes to still
// exists.
WaylandSession::~WaylandSession() = default;

std::map<std::string, std::string> WaylandSession::Environment() const {
  std::map<std::string, std::string> environment = {
      {"WAYLAND_DISPLAY", socket_}, {"XDG_RUNTIME_DIR", runtime_.string()}, {"XDG_SESSION_TYPE", "wayland"}};
  if (!xDisplay_.empty()) environment["DISPLAY"] = xDisplay_;
  return environment;
}

QImage WaylandSession::Screenshot() const {
  const fs::path shots = scratch_.Path() / "shots";
  // With the folder emptied, the one picture found after the run must be the new one, whatever
  // name the tool gives it.
  for (const auto& old : fs::directory_iterator(shots)) fs::remove(old.path());
  {
    Process shooter({"weston-screenshooter"}, Environment(), "", shots.string());
    if (shooter.Wait(std::chrono::seconds(10)) != 0) return {};
  }
  for (const auto& shot : fs::directory_iterator(shots)) {
    return QImage(QString::fromStdString(shot.path().string()));
  }
  return {};
}

std::string WaylandSession::Log() const { return ReadBytes(scratch_.Path() / "weston.log").value_or(""); }

}  // namespace powapon::testing
