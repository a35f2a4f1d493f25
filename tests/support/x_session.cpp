/*
 * Gives a test an X server, either started here or already running, and drives it in two ways:
 * through an xcb connection for pixels, window geometry and client messages, and through
 * command-line tools run with the session's environment. Construction goes in a fixed order: the
 * server's display number, the connection, the root window, then the window manager and its
 * keyboard settling, since each step uses the one before. Windows are named by the id text that
 * xdotool prints, which is turned into a number for xcb. Waiting is done by polling against
 * deadlines, and a start that takes too long ends in an exception.
 */
#include "support/x_session.h"

#include <stdlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/read_bytes.h"

namespace powapon::testing {
namespace fs = std::filesystem;

namespace {

// Base 0 takes decimal ids as well as hexadecimal ones: "31" and "0x1f" both give 31. Text without
// a leading number makes std::stoul throw.
xcb_window_t WindowId(const std::string& window) { return xcb_window_t(std::stoul(window, nullptr, 0)); }

}  // namespace

XSession::XSession(bool withWindowManager, QSize screen) : scratch_("powapon-x-") {
  const fs::path serverOutput = scratch_.Path() / "xvfb.out";
  // For the default screen this is "1024x768x24"; the depth of 24 is the one Grab can read.
  const std::string geometry = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
  // -displayfd 1 makes the server print its display number once it accepts connections.
  server_ = std::make_unique<Process>(
      std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", geometry, "-nolisten", "tcp"},
      std::map<std::string, std::string>{}, serverOutput.string());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The file is read from its start on every round, because the number turns up at some moment
  // after the server was started.
  while (display_.empty()) {
    std::istringstream out(ReadText(serverOutput));
    std::string line;
    // The server's stderr goes to the same file, so only a line made of digits alone counts: "99"
    // gives ":99", while a warning is passed over.
    while (std::getline(out, line))
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) display_ = ":" + line;
    if (!display_.empty()) break;
    // A server that has already ended is noticed on the next round instead of after the full 20
    // seconds, and what it printed goes into the exception.
    if (std::chrono::steady_clock::now() > deadline || !server_->Running())
      throw std::runtime_error("Xvfb did not start: " + ReadText(serverOutput));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  connection_ = xcb_connect(display_.c_str(), nullptr);
  // xcb_connect reports failure through the connection's error state, not through a null pointer.
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect to " + display_);
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;

  if (!withWindowManager) return;
  windowManager_ = std::make_unique<Process>(std::vector<std::string>{"openbox", "--sm-disable"}, Environment(),
                                             (scratch_.Path() / "openbox.out").string());
  // The window manager is ready once it has announced itself on the root window.
  const auto wmDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const auto out = Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    // The text is checked too, because output alone does not show that the property is set.
    if (out && out->find("window id") != std::string::npos) break;
    if (std::chrono::steady_clock::now() > wmDeadline) throw std::runtime_error("openbox did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  SettleTheKeyboard(std::chrono::steady_clock::now() + std::chrono::seconds(20));
}

// The first key xdotool sends to a new server changes the keyboard's map, and openbox then takes
// its key bindings anew: an alt+F4 pressed meanwhile would be lost. So one harmless key goes first,
// and the session waits until openbox has answered a request sent after that key was handled (the
// frame extents of a window of ours, which shows nothing).
void XSession::SettleTheKeyboard(std::chrono::steady_clock::time_point deadline) const {
  // Tool returns after xdotool has ended, so the requests below are sent after the key.
  Tool({"xdotool", "key", "shift"});
  const xcb_window_t probe = xcb_generate_id(connection_);
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  const xcb_atom_t extents = Atom("_NET_FRAME_EXTENTS");
  // Asked again now and then: openbox may announce itself before it takes requests, and drops
  // those that come earlier.
  for (int tries = 0;; ++tries) {
    // With 20 ms between tries, 25 tries make a new request about every half second, the first one
    // at once.
    if (tries % 25 == 0) AskTheWindowManager(probe, "_NET_REQUEST_FRAME_EXTENTS", {});
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    // The extents are four numbers, one for each side of the frame. Until openbox sets them the
    // property is missing and the reply has length 0.
    const bool answered = property && property->value_len == 4;
    ::free(property);
    if (answered) break;
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("openbox did not answer");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  xcb_destroy_window(connection_, probe);
  xcb_flush(connection_);
}

// server_ and windowManager_ stay null here, so neither the destructor nor EndServer ends the
// server that was joined; they only disconnect from it.
XSession::XSession(const std::string& runningDisplay) : display_(runningDisplay), scratch_("powapon-x-") {
  connection_ = xcb_connect(display_.c_str(), nullptr);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect to " + display_);
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

// Clients go before the server they depend on: first this connection, then the window manager.
// After EndServer nothing is left to do here.
XSession::~XSession() {
  if (connection_) xcb_disconnect(connection_);
  windowManager_.reset();
  server_.reset();
}

// Naming the xcb platform keeps a Qt program on this server even where the caller's environment
// selects another platform, such as offscreen.
std::map<std::string, std::string> XSession::Environment() const {
  return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}, {"XAUTHORITY", "/dev/null"}};
}

std::optional<std::string> XSession::Tool(std::vector<std::string> argv, std::chrono::milliseconds timeout) const {
  return RunCommand(argv, Environment(), timeout);
}

QImage XSession::Grab(const QRect& area) const {
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(area.x()), std::int16_t(area.y()),
                    std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u),
      &error);
  ::free(error);
  // The server refuses an area that reaches beyond the screen; the caller then gets a null image.
  if (!reply) return {};
  QImage image(area.size(), QImage::Format_RGB32);
  // The server's 24-bit screen comes as 32-bit pixels, blue first, as Format_RGB32 lays them out.
  const int stride = xcb_get_image_data_length(reply) / area.height();
  const std::uint8_t* data = xcb_get_image_data(reply);
  // A row must hold at least four bytes per pixel, so an area 10 pixels wide needs a stride of 40
  // or more. Other layouts give a null image instead of wrong colours.
  if (reply->depth == 24 && stride >= area.width() * 4) {
    for (int y = 0; y < area.height(); ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
      std::memcpy(line, data + std::size_t(y) * stride, std::size_t(area.width()) * 4);
      // The fourth byte of a 24-bit pixel carries no colour, while Format_RGB32 expects 0xFF
      // there: 0x00336699 becomes 0xFF336699.
      for (int x = 0; x < area.width(); ++x) line[x] |= 0xFF000000u;
    }
  } else {
    image = QImage();
  }
  ::free(reply);
  return image;
}

QImage XSession::Screenshot() const {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  return Grab(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
}

std::optional<QRect> XSession::ClientArea(const std::string& window) const {
  const xcb_window_t id = WindowId(window);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
  // The geometry's own x and y are relative to the parent, which may be a frame, so the window's
  // origin is translated to root coordinates instead.
  xcb_translate_coordinates_reply_t* place =
      xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0), nullptr);
  std::optional<QRect> area;
  if (geometry && place) area = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
  ::free(geometry);
  ::free(place);
  return area;
}

std::optional<QRect> XSession::Frame(const std::string& window) const {
  xcb_window_t id = WindowId(window);
  for (;;) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), nullptr);
    if (!tree) return std::nullopt;
    const xcb_window_t parent = tree->parent;
    ::free(tree);
    // Climbing stops at the ancestor directly below the root. A window without a frame stops on
    // the first round with its own id.
    if (parent == root_ || parent == XCB_WINDOW_NONE) break;
    id = parent;
  }
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr);
  if (!geometry) return std::nullopt;
  // A child of the root window: its place is on the screen. The border lies outside it.
  const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                    geometry->height + 2 * geometry->border_width);
  ::free(geometry);
  return frame;
}

// The null connection keeps the destructor from disconnecting twice. Afterwards the methods that
// talk through connection_ must not be called.
void XSession::EndServer() {
  if (connection_) xcb_disconnect(connection_);
  connection_ = nullptr;
  windowManager_.reset();
  server_.reset();
}

// Returns once the message is sent, not once the window has closed; a caller that needs the latter
// has to wait for it.
void XSession::RequestClose(const std::string& window) const {
  // The request comes from a pager or taskbar.
  AskTheWindowManager(WindowId(window), "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
}

xcb_atom_t XSession::Atom(const std::string& name) const {
  // The 0 has the server create a name it does not know yet, so this also works before another
  // client has used it. A failed request gives XCB_ATOM_NONE.
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.data()), nullptr);
  const xcb_atom_t id = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
  ::free(atom);
  return id;
}

void XSession::AskTheWindowManager(xcb_window_t window, const std::string& request,
                                   std::initializer_list<std::uint32_t> data) const {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = Atom(request);
  // The message has room for five values, so data may hold at most five; those not given stay
  // zero.
  std::copy(data.begin(), data.end(), event.data.data32);
  // These masks deliver the event to the client that manages the root window's children, which is
  // the window manager.
  xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection_);
}

std::vector<std::string> VisibleWindows(const XSession& x, const std::string& namePattern) {
  std::vector<std::string> windows;
  // xdotool exits with 1 when nothing matches; that is an empty list here.
  if (const auto out = x.Tool({"xdotool", "search", "--onlyvisible", "--name", namePattern})) {
    std::istringstream ids(*out);
    for (std::string id; ids >> id;) windows.push_back(id);
  }
  return windows;
}

// Polls every 50 ms and returns the first match. The deadline is checked only between searches, so
// a slow xdotool can stretch the wait, and a timeout of zero gives nothing without searching.
std::optional<std::string> WaitForWindow(const XSession& x, const std::string& namePattern,
                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto windows = VisibleWindows(x, namePattern);
    if (!windows.empty()) return windows.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

}  // namespace powapon::testing
