#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/message_boxes.h"
#include "app/tform1.h"
#include "music/media_player.h"
#include "support/bmp_writer.h"
#include "support/scripted_random.h"

namespace powapon::testing {

// Records the boxes shown, with whether the main window was visible at the time; a box "stays
// open" for a while by running the event loop, as a real modal box does.
class RecordingBoxes final : public MessageBoxes {
 public:
  struct Shown {
    std::string kind;
    std::string text;
    bool formVisible;
  };

  void ShowMessage(const std::string& text) override { Show("message", text); }
  void ShowErrorReport(const std::string& message) override { Show("error", message); }

  std::vector<Shown> shown;
  const QWidget* form = nullptr;
  int openForMs = 0;
  std::function<void()> whileOpen;

 private:
  void Show(const std::string& kind, const std::string& text) {
    shown.push_back({kind, text, form && form->isVisible()});
    if (whileOpen) whileOpen();
    if (openForMs > 0) {
      QEventLoop loop;
      QTimer::singleShot(openForMs, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }
};

// A media player that plays nothing and records what it was asked.
class RecordingPlayer final : public TMediaPlayer {
 public:
  explicit RecordingPlayer(std::vector<std::string>& log) : log_(log) {}
  void Open() override { log_.push_back("Open " + FileName); }
  void Play() override { log_.push_back("Play"); }
  void Stop() override { log_.push_back("Stop"); }

 private:
  std::vector<std::string>& log_;
};

constexpr TColor kTitleColours[] = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200), Rgb(200, 200, 0)};

// A program folder of its own with the four title pictures, and a window built on it.
class FormTest : public ::testing::Test {
 protected:
  FormTest() : folder(std::filesystem::temp_directory_path() / ("powapon-form-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder);
    for (int i = 0; i < 4; ++i)
      WriteFile(folder / "cg" / ("t" + std::to_string(i + 1) + ".bmp"), SolidBmp(kTitleColours[i]));
    // An empty profile and name list read without error.
    WriteFile(folder / "dat" / "my.dat", {});
    WriteFile(folder / "dat" / "name.dat", {});
  }
  ~FormTest() override {
    form.reset();
    std::filesystem::remove_all(folder);
  }

  std::string ProgramFolder() const { return folder.string() + "/"; }

  TForm1& MakeForm() {
    form = std::make_unique<TForm1>(
        FormParts{ProgramFolder(), &random, &boxes, std::make_unique<RecordingPlayer>(playerLog)});
    boxes.form = form.get();
    return *form;
  }

  // Runs the event loop for a while, as the running program would.
  static void RunFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  std::filesystem::path folder;
  ScriptedRandom random;
  RecordingBoxes boxes;
  std::vector<std::string> playerLog;
  std::unique_ptr<TForm1> form;
};

}  // namespace powapon::testing
