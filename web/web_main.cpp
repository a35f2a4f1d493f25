// The program's entry in the page: one window per module instance, made and driven by page.js.
// Each handler of the window is an export of its own. The ones that may open a message box
// (FormCreate, the press, the stage's click and FormClose) are called asynchronously, as the box
// suspends them until it is closed; the timers open none and are called directly.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/error_report.h"
#include "data/profile_format.h"
#include "data/profile_location.h"
#include "web/web_form.h"

using powapon::WebForm;

namespace {

// Every file the program touches lies under this folder, as beside the desktop's executable.
constexpr const char* kProgramFolder = "/powapon/";

std::unique_ptr<WebForm> Form1;
std::string captionShown;
std::string profileRefusal;
std::string pathGiven;

// A file's bytes held in memory, read as the file would be.
class BytesSource final : public powapon::ByteSource {
 public:
  explicit BytesSource(std::span<const char> bytes) : bytes_(bytes) {}

  std::size_t Read(std::span<char> into) override {
    const std::size_t count = std::min(into.size(), bytes_.size());
    std::copy_n(bytes_.begin(), count, into.begin());
    bytes_ = bytes_.subspan(count);
    return count;
  }

 private:
  std::span<const char> bytes_;
};

}  // namespace

extern "C" {

// Builds the window around the caption atlas; its timers start counting.
EMSCRIPTEN_KEEPALIVE void powapon_create(const std::uint8_t* atlas, int size) {
  Form1 = std::make_unique<WebForm>(kProgramFolder, std::span(atlas, std::size_t(size)));
}

EMSCRIPTEN_KEEPALIVE int powapon_form_create() { return Form1->unit1().FormCreate() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void powapon_shown() { Form1->Shown(); }

// 1 when the window may go: the closing message was closed and the save went through.
EMSCRIPTEN_KEEPALIVE int powapon_form_close() {
  if (!Form1->unit1().FormClose()) return 0;
  Form1->Closing();
  return 1;
}

EMSCRIPTEN_KEEPALIVE void powapon_bitbtn1_click() { Form1->unit1().BitBtn1Click(); }

EMSCRIPTEN_KEEPALIVE void powapon_cg_click() { Form1->unit1().cgClick(); }

EMSCRIPTEN_KEEPALIVE void powapon_timer(int timer) {
  switch (WebForm::Timer(timer)) {
    case WebForm::Timer::Timer1: Form1->unit1().Timer1Timer(); break;
    case WebForm::Timer::Timer2: Form1->unit1().Timer2Timer(); break;
    case WebForm::Timer::Timer3: Form1->unit1().Timer3Timer(); break;
  }
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* powapon_take_stage() { return Form1->TakeChangedStage(); }

// The caption on the stage's last frame, "" when it has none.
EMSCRIPTEN_KEEPALIVE const char* powapon_caption_shown() {
  captionShown = std::string(Form1->unit1().scene.CaptionShown());
  return captionShown.c_str();
}

// Reads a profile the user offers as the start-up would read it: "" when it reads whole, else the
// error report's text of the read that failed. No window is needed.
EMSCRIPTEN_KEEPALIVE const char* powapon_profile_refusal(const char* bytes, int size) {
  BytesSource source(std::span(bytes, std::size_t(size)));
  powapon::InOutResult result;
  powapon::TextReader in(source, result);
  powapon::tmy profile;
  profileRefusal.clear();
  try {
    powapon::ReadProfile(in, profile);
  } catch (const powapon::EInOutError& error) {
    profileRefusal = powapon::ErrorReportText(error.what());
  }
  return profileRefusal.c_str();
}

// Where the page puts the app folder's files.
EMSCRIPTEN_KEEPALIVE const char* powapon_program_folder() { return kProgramFolder; }

// The folder the page keeps in the browser's storage: the user's data folder, which holds their
// own profile.
EMSCRIPTEN_KEEPALIVE const char* powapon_user_data_folder() {
  pathGiven = powapon::UserDataFolder();
  return pathGiven.c_str();
}

// The profile a start would read, and the one its close would write, as the files are now.
EMSCRIPTEN_KEEPALIVE const char* powapon_profile_read_from() {
  pathGiven = powapon::LocateProfile(kProgramFolder).readFrom;
  return pathGiven.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* powapon_profile_write_to() {
  pathGiven = powapon::LocateProfile(kProgramFolder).writeTo;
  return pathGiven.c_str();
}

// The window is destroyed: its timers stop and the music ends.
EMSCRIPTEN_KEEPALIVE void powapon_end() { Form1.reset(); }

}  // extern "C"

int main() { return 0; }
