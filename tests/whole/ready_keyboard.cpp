#include "ready_keyboard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "support/eventually.h"
#include "support/read_bytes.h"
#include "test_app_folder.h"

namespace powapon::testing {
namespace {

bool WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  return ::write(fd, text.data(), text.size()) == ssize_t(text.size());
}

}  // namespace

ReadyKeyboard::ReadyKeyboard(const XSession& x) {
  // xdotool reads its commands from a FIFO, one line at a time, and carries out each as it comes.
  const std::string fifo = (scratch_.Path() / "commands").string();
  const std::string answers = (scratch_.Path() / "answers").string();
  if (::mkfifo(fifo.c_str(), 0600) != 0) return;
  xdotool_ = std::make_unique<Process>(std::vector<std::string>{"xdotool", fifo}, x.Environment(), answers);
  // The FIFO opens for writing once xdotool has opened it for reading.
  FileDescriptor commands;
  if (!Eventually(
          [&] {
            commands.Reset(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            return commands.IsOpen();
          },
          std::chrono::seconds(10), std::chrono::milliseconds(10))) {
    return;
  }
  ::fcntl(commands.Get(), F_SETFL, ::fcntl(commands.Get(), F_GETFL) & ~O_NONBLOCK);
  // xdotool connects to the X server before its first command; its answer to this one shows that
  // it has, and that it waits for the next.
  if (WriteLine(commands.Get(), "getmouselocation") &&
      Eventually([&] { return !ReadBytes(answers).value_or("").empty(); }, std::chrono::seconds(10),
                 std::chrono::milliseconds(10))) {
    commands_ = std::move(commands);
  }
}

ReadyKeyboard::~ReadyKeyboard() {
  commands_.Reset();  // the end of its commands ends xdotool
  if (xdotool_) xdotool_->Wait(std::chrono::seconds(5));
}

std::optional<std::chrono::steady_clock::time_point> ReadyKeyboard::Press(const std::string& key) {
  if (!Ready()) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (!WriteLine(commands_.Get(), "key " + key)) return std::nullopt;
  return now;
}

}  // namespace powapon::testing
