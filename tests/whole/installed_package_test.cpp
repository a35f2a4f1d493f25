#include "installed_package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "program_on_screen.h"
#include "stage_watch.h"
#include "support/eventually.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kCommand = "/usr/games/powapon";
const fs::path kShippedProfile = "/usr/lib/powapon/dat/my.dat";

// A home of the unprivileged user's own, with its data folder inside.
class UserHome {
 public:
  UserHome() : folder_("powapon-home-") {
    if (::chown(Path().c_str(), kUser, kUserGroup) != 0) throw std::runtime_error("cannot give the home away");
  }
  const fs::path& Path() const { return folder_.Path(); }
  fs::path DataHome() const { return Path() / "data"; }
  fs::path Profile() const { return DataHome() / "powapon" / "my.dat"; }

 private:
  TempFolder folder_;
};

// The installed program started by its command as the user, on a screen of the test's own.
class InstalledProgram {
 public:
  InstalledProgram(XSession& x, const UserHome& home) : x_(x) {
    auto environment = x.Environment();
    environment.merge(std::map<std::string, std::string>{
        {"HOME", home.Path().string()},
        {"XDG_DATA_HOME", home.DataHome().string()},
        {"XDG_RUNTIME_DIR", home.Path().string()},
        // Neither root's session bus nor a sound server: sockets that do not exist.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home.Path() / "no-bus").string()},
        {"PULSE_SERVER", "unix:" + (home.Path() / "no-sound-server").string()},
        {"PIPEWIRE_REMOTE", (home.Path() / "no-sound-server").string()}});
    program_ =
        std::make_unique<Process>(std::vector<std::string>{kCommand.string()}, environment, "", "/", BecomeUser());
  }

  // The main window shown active with nothing over it: the program found its folder through the
  // link and read all it reads at start.
  bool Shown() {
    const auto window = WaitForWindow(x_, kMainWindowName, 30s);
    if (!window) return false;
    window_ = *window;
    return Eventually(
               [&] {
                 return x_.Tool({"xdotool", "getactivewindow"}).value_or("") == window_ + "\n";
               },
               30s, 50ms) &&
           VisibleWindows(x_, kBoxName).empty();
  }

  // The stage shows pictures: more than one colour over it.
  bool ShowsPictures() {
    return Eventually(
        [&] {
          const auto area = x_.ClientArea(window_);
          return area && ColoursIn(x_.Grab(QRect(area->topLeft(), QSize(250, 200))), QRect(0, 0, 250, 200)).size() > 1;
        },
        10s);
  }

  bool Press(const std::string& key) { return x_.Tool({"xdotool", "key", key}).has_value(); }

  // Alt+F4: the closing message over the window; false when none appeared.
  bool AskToClose() { return Press("alt+F4") && WaitForWindow(x_, kBoxName).has_value(); }
  // Dismisses the message; the program's exit code once it has saved and ended.
  std::optional<int> Dismiss() {
    if (!Press("Return")) return std::nullopt;
    return program_->Wait(20s);
  }

 private:
  XSession& x_;
  std::unique_ptr<Process> program_;
  std::string window_;
};

// The package installs like any other: its command in /usr/games starts the program from
// /usr/lib/powapon as an unprivileged user, whose profile lives in their own data folder. The
// shipped profile is only read; the user's survives the next start and the package's removal.
TEST(InstalledPackage, RunsAsAUserWhoseProfileLivesInTheirDataFolder) {
  if (const auto reason = InstalledPackage::WhyNot()) GTEST_SKIP() << *reason;
  InstalledPackage package;
  ASSERT_TRUE(fs::is_symlink(kCommand));
  ASSERT_EQ(fs::canonical(kCommand), "/usr/lib/powapon/powapon");
  const std::string shipped = InstalledPackage::PackagedFile(kShippedProfile.string());
  ASSERT_TRUE(ReadBytes(kShippedProfile) == shipped) << "the installed profile differs from the packaged one";

  UserHome home;
  XSession x(true);
  {
    InstalledProgram program(x, home);
    ASSERT_TRUE(program.Shown()) << "no window, or a message over it";
    ASSERT_TRUE(program.ShowsPictures());
    ASSERT_TRUE(program.Press("space"));
    ASSERT_TRUE(program.AskToClose()) << "no closing message";
    EXPECT_EQ(program.Dismiss(), 0) << "the program did not end: the save failed";
  }
  ASSERT_TRUE(ReadBytes(home.Profile()) == shipped) << "the first close writes the shipped profile for the user";
  struct stat folder {};
  ASSERT_EQ(::stat(home.Profile().parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(folder.st_uid, kUser);

  // A changed first line (the profile's first text) must come back from the user's own file.
  const std::string changed = "installed" + shipped.substr(shipped.find("\r\n"));
  std::ofstream(home.Profile(), std::ios::binary | std::ios::trunc) << changed;
  {
    InstalledProgram program(x, home);
    ASSERT_TRUE(program.Shown()) << "no window, or a message over it";
    ASSERT_TRUE(program.AskToClose()) << "no closing message";
    EXPECT_EQ(program.Dismiss(), 0) << "the program did not end: the save failed";
  }
  EXPECT_TRUE(ReadBytes(home.Profile()) == changed) << "the second start did not read the user's profile back";
  EXPECT_TRUE(ReadBytes(kShippedProfile) == shipped) << "the shipped profile was written";

  ASSERT_TRUE(package.Remove());
  EXPECT_FALSE(fs::exists(fs::symlink_status(kCommand)));
  EXPECT_FALSE(fs::exists("/usr/lib/powapon"));
  EXPECT_TRUE(ReadBytes(home.Profile()) == changed) << "the removal touched the user's profile";
}

}  // namespace
}  // namespace powapon::testing
