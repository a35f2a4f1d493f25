#pragma once

#include <QImage>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "scene/bitmap.h"

namespace powapon::testing {

// An X server of the test's own (Xvfb), optionally with a real window manager (openbox).
class XSession {
 public:
  explicit XSession(bool withWindowManager);
  ~XSession();

  const std::string& Display() const { return display_; }
  // The environment a program needs to show its windows on this server.
  std::map<std::string, std::string> Environment() const;
  // Runs an X tool (xdotool, xprop, import...) against this server.
  std::optional<std::string> Tool(std::vector<std::string> argv,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
  QImage Screenshot() const;

 private:
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> windowManager_;
  std::string display_;
  std::filesystem::path scratch_;
};

// A temporary copy of the app folder: the built executable beside pictures of one solid colour
// each and data files made by the test.
class TestAppFolder {
 public:
  TestAppFolder();
  ~TestAppFolder();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path Executable() const { return path_ / "powapon"; }
  // The colour of each picture by its name ("t1", "1", "1a", "ed2"...).
  static TColor ColourOf(const std::string& picture);
  static const std::vector<std::string>& PictureNames();
  // The name of the picture whose colour this is, or "" for none.
  static std::string PictureOf(TColor colour);

 private:
  std::filesystem::path path_;
};

// The visible window of the program once it is mapped, or nothing within the timeout.
std::optional<std::string> WaitForWindow(const XSession& x, const std::string& name,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The colour of a screen pixel as an opaque colour.
inline TColor PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

}  // namespace powapon::testing
