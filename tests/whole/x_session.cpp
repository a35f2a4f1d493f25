/*
 * Gives a test an Xvfb display of its own and an app folder to run the program from. XSession
 * starts the server, learns its display number from the server's output, and only then starts
 * openbox, which needs that number. Tool() runs commands against the display, and WaitForWindow
 * and Screenshot are built on it. TestAppFolder paints each picture in a colour computed from its
 * name, so a pixel on the screen can be traced back to a picture.
 */
#include "x_session.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/bmp_writer.h"

namespace powapon::testing {
namespace fs = std::filesystem;

namespace {

// A file that does not exist yet reads as "", so this can be polled while a process is still
// starting.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// mkdtemp replaces the six X's in the string itself and creates the folder, so pattern holds the
// real path afterwards.
fs::path MakeScratch(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

XSession::XSession(bool withWindowManager) : scratch_(MakeScratch("powapon-x-")) {
  const fs::path serverOutput = scratch_ / "xvfb.out";
  // -displayfd 1 makes the server print its display number once it accepts connections.
  server_ = std::make_unique<Process>(
      std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
      std::map<std::string, std::string>{}, serverOutput.string());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (display_.empty()) {
    std::istringstream out(ReadAll(serverOutput));
    std::string line;
    // Only a line made of digits alone is the display number: "99" gives ":99", and messages the
    // server mixes into its output are passed over.
    while (std::getline(out, line))
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display_ = ":" + line;
    if (!display_.empty()) break;
    // A server that has exited ends the wait at once instead of using up the 20 seconds.
    if (std::chrono::steady_clock::now() > deadline || !server_->Running())
      throw std::runtime_error("Xvfb did not start: " + ReadAll(serverOutput));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!withWindowManager) return;
  windowManager_ = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, Environment(),
                                             (scratch_ / "openbox.out").string());
  // The window manager is ready once it has announced itself on the root window.
  const auto wmDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const auto out = Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    if (out && out->find("window id") != std::string::npos) break;
    if (std::chrono::steady_clock::now() > wmDeadline) throw std::runtime_error("openbox did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The window manager is a client of the server, so it ends first. The folder goes last because
// both processes write their output into it; left to the members' own destruction, they would end
// only after it was removed.
XSession::~XSession() {
  windowManager_.reset();
  server_.reset();
  fs::remove_all(scratch_);
}

std::map<std::string, std::string> XSession::Environment() const {
  // "xcb" makes Qt use X even where the tests run inside a Wayland desktop.
  return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"XAUTHORITY", "/dev/null"}};
}

std::optional<std::string> XSession::Tool(std::vector<std::string> argv, std::chrono::milliseconds timeout) const {
  return RunCommand(argv, Environment(), timeout);
}

QImage XSession::Screenshot() const {
  const fs::path file = scratch_ / "screen.png";
  // Without this, an older picture could be taken for the new one.
  fs::remove(file);
  if (!Tool({"import", "-window", "root", file.string()})) return {};
  return QImage(QString::fromStdString(file.string()));
}

// The first id xdotool prints wins when several windows match. The deadline is checked between
// searches, so a slow search can outlast it, and a timeout of zero returns nothing without
// searching.
std::optional<std::string> WaitForWindow(const XSession& x, const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto out = x.Tool({"xdotool", "search", "--onlyvisible", "--name", name})) {
      std::istringstream ids(*out);
      std::string id;
      if (ids >> id) return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

const std::vector<std::string>& TestAppFolder::PictureNames() {
  static const std::vector<std::string> names = {"t1", "t2", "t3", "t4", "1",  "2",  "3",  "4",  "5",   "6",
                                                 "7",  "8",  "9",  "10", "1a", "1b", "1c", "ed1", "ed2"};
  return names;
}

TColor TestAppFolder::ColourOf(const std::string& picture) {
  const auto& names = PictureNames();
  // The place in PictureNames() decides the colour, so reordering that list recolours the
  // pictures. "t3" has i = 2 and gives red 40 + 194 % 180 = 54, green 136 and blue 122. A name not
  // in the list gets i = 19, whose colour no picture has.
  const int i = int(std::find(names.begin(), names.end(), picture) - names.begin());
  // Far apart on every channel, and never white, gray or black.
  return Rgb(40 + (i * 97) % 180, 30 + (i * 53) % 190, 20 + (i * 151) % 200);
}

// The match is exact: a blended or scaled pixel finds no name.
std::string TestAppFolder::PictureOf(TColor colour) {
  for (const std::string& name : PictureNames())
    if (ColourOf(name) == colour) return name;
  return "";
}

TestAppFolder::TestAppFolder() : path_(MakeScratch("powapon-app-")) {
  fs::copy_file(POWAPON_EXECUTABLE, Executable());
  for (const std::string& name : PictureNames()) WriteFile(path_ / "cg" / (name + ".bmp"), SolidBmp(ColourOf(name)));
  fs::create_directories(path_ / "dat");
  // A profile in the program's own line format, and a name list of three names.
  std::string profile = "test\r\n1\r\n-2\r\n3\r\n2147483647\r\n\r\n  two blanks  \r\nlast\r\n";
  // 513 number lines: 0 to 255 twice, then a single 0.
  for (int i = 0; i < 513; ++i) profile += std::to_string(i % 256) + "\r\n";
  std::ofstream(path_ / "dat" / "my.dat", std::ios::binary) << profile;
  std::ofstream(path_ / "dat" / "name.dat", std::ios::binary) << "one\r\ntwo\r\nthree\r\n";
}

TestAppFolder::~TestAppFolder() { fs::remove_all(path_); }

}  // namespace powapon::testing
