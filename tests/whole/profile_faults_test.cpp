#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>

#include "accessibility.h"
#include "stage_watch.h"
#include "support/eventually.h"
#include "support/not_plain_files.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - 24h * 400;

// True once the program shows one message box, with the application title and this text.
bool ShowsBox(const AccessibilityBus& bus, const std::string& text, std::chrono::milliseconds timeout) {
  return Eventually(
      [&] {
        const auto boxes = bus.MessageBoxes();
        return boxes.size() == 1 && boxes[0].title == "ぽわぽん" && boxes[0].text == text;
      },
      timeout, 100ms);
}

std::string BoxTexts(const AccessibilityBus& bus) {
  std::string texts;
  for (const auto& box : bus.MessageBoxes()) texts += "[" + box.title + "] " + box.text + "\n";
  return texts.empty() ? "no box" : texts;
}

// Closes the window as the user does and dismisses the closing message.
bool CloseAndDismissTheMessage(ProgramOnScreen& program) { return program.Press("alt+F4") && program.DismissBox(); }

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// What the close does to the profile after a failed load.
enum class AtClose { kLeftAlone, kWrittenBack, kCreated, kNoFolder };

struct LoadFailure {
  const char* name;
  std::function<bool(const TestAppFolder&)> spoil;  // false: cannot be made here
  std::string report;
  AtClose atClose;
  bool withoutPermissionOverride = false;
};

void PrintTo(const LoadFailure& c, std::ostream* out) { *out << c.name; }

class LoadFailures : public ::testing::TestWithParam<LoadFailure> {};

// A data file that cannot be read is reported at once, before the window opens. The close then
// shows its message and ends the program; it writes the profile only when it was read whole or was
// missing, and never leaves the user in a window that cannot close.
TEST_P(LoadFailures, AreReportedAtStartUpAndTheCloseLeavesAnUnreadProfileAlone) {
  const LoadFailure& c = GetParam();
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  const fs::path profile = program.App().Profile();
  fs::last_write_time(profile, kLongAgo);
  if (!c.spoil(program.App())) GTEST_SKIP() << "cannot be made here";
  struct stat before {};
  ::lstat(profile.c_str(), &before);
  std::function<void()> beforeStart;
  if (c.withoutPermissionOverride) beforeStart = [] { DropFilePermissionOverride(); };
  program.Start(accessibility.Environment(), beforeStart);

  ASSERT_TRUE(ShowsBox(accessibility, c.report, 30s)) << BoxTexts(accessibility);
  ASSERT_TRUE(program.DismissBox());
  ASSERT_TRUE(program.WaitForMainWindow()) << "no window after the report";
  ASSERT_TRUE(CloseAndDismissTheMessage(program));
  EXPECT_EQ(program.Program().Wait(20s), 0) << "the window did not close: " << BoxTexts(accessibility);

  struct stat after {};
  const bool exists = ::lstat(profile.c_str(), &after) == 0;
  switch (c.atClose) {
    case AtClose::kLeftAlone:
      ASSERT_TRUE(exists);
      EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "written";
      if (S_ISREG(after.st_mode)) {
        ::chmod(profile.c_str(), 0600);
        EXPECT_EQ(ReadBytes(profile), TestAppFolder::ProfileBytes());
      }
      break;
    case AtClose::kWrittenBack:
      EXPECT_NE(fs::last_write_time(profile), kLongAgo) << "not written";
      EXPECT_EQ(ReadBytes(profile), TestAppFolder::ProfileBytes());
      break;
    case AtClose::kCreated: {
      std::string empty = "\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n\r\n";
      for (int i = 0; i < 513; ++i) empty += "0\r\n";
      EXPECT_EQ(ReadBytes(profile), empty);
      break;
    }
    case AtClose::kNoFolder: EXPECT_FALSE(fs::exists(profile.parent_path())); break;
  }
  if (fs::exists(profile.parent_path())) {
    for (const std::string& name : Entries(profile.parent_path()))
      EXPECT_TRUE(name == "my.dat" || name == "name.dat") << name << " left in dat";
  }
}

bool MakeAt(const fs::path& path, SpecialFile kind) { return MakeSpecialFile(kind, path.string()); }
fs::path NameFile(const TestAppFolder& app) { return app.Profile().parent_path() / "name.dat"; }

const std::string kDenied = "ﾌｧｲﾙへのｱｸｾｽが拒否されました.";

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailures,
    ::testing::Values(
        LoadFailure{"NoReadPermission", [](const auto& app) { return ::chmod(app.Profile().c_str(), 0200) == 0; },
                    kDenied, AtClose::kLeftAlone, true},
        LoadFailure{"ProfileIsAFolder", [](const auto& app) { return MakeAt(app.Profile(), SpecialFile::Folder); },
                    kDenied, AtClose::kLeftAlone},
        LoadFailure{"ProfileIsAFifo", [](const auto& app) { return MakeAt(app.Profile(), SpecialFile::Fifo); }, kDenied,
                    AtClose::kLeftAlone},
        LoadFailure{"MissingDatFolder", [](const auto& app) { return fs::remove_all(app.Profile().parent_path()) > 0; },
                    "不正なﾌｧｲﾙ名です.", AtClose::kNoFolder},
        LoadFailure{"MissingProfile", [](const auto& app) { return fs::remove(app.Profile()); },
                    "ﾌｧｲﾙが見つかりません.", AtClose::kCreated},
        LoadFailure{"NameFileIsAFifo", [](const auto& app) { return MakeAt(NameFile(app), SpecialFile::Fifo); },
                    kDenied, AtClose::kWrittenBack}),
    [](const ::testing::TestParamInfo<LoadFailure>& p) { return std::string(p.param.name); });

// The disk fills up while the window is open, with the shipped profile: the close shows its
// message, then the error; the profile keeps its old bytes, nothing new is left beside it, and the
// window stays. With room again, the next close saves and ends the program.
void FullDiskAtClose(ProgramOnScreen& program, const AccessibilityBus& bus, const std::function<void()>& fill,
                     const std::function<void()>& makeRoom, const std::string& report) {
  const fs::path profile = program.App().Profile();
  const fs::path dat = profile.parent_path();
  const auto shipped = ReadBytes(profile);
  ASSERT_TRUE(program.WaitForMainWindow()) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));
  fill();
  fs::last_write_time(profile, kLongAgo);
  const std::set<std::string> entries = Entries(dat);

  ASSERT_TRUE(CloseAndDismissTheMessage(program));
  ASSERT_TRUE(ShowsBox(bus, report, 20s)) << BoxTexts(bus);
  EXPECT_EQ(ReadBytes(profile), shipped);
  EXPECT_EQ(fs::last_write_time(profile), kLongAgo);
  EXPECT_EQ(Entries(dat), entries);
  EXPECT_EQ(VisibleWindows(program.X(), kMainWindowName).size(), 1u);

  ASSERT_TRUE(program.DismissBox()) << BoxTexts(bus);
  makeRoom();
  ASSERT_TRUE(program.WaitForMainWindow()) << "the window did not come back";
  ASSERT_TRUE(CloseAndDismissTheMessage(program));
  EXPECT_EQ(program.Program().Wait(20s), 0) << BoxTexts(bus);
  EXPECT_EQ(ReadBytes(profile), shipped);
  EXPECT_NE(fs::last_write_time(profile), kLongAgo) << "not saved";
}

// The program's own file size limit, which anyone may set: the new file may not grow past 100
// bytes, and a write past it fails (the signal it would raise is ignored, as a program may do).
TEST(FullDisk, AFileSizeLimitAtCloseKeepsTheShippedProfile) {
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  program.App().UseShippedProfile();
  program.Start(accessibility.Environment(), [] { ::signal(SIGXFSZ, SIG_IGN); });
  const pid_t pid = program.Program().pid();
  rlimit unlimited{};
  ::prlimit(pid, RLIMIT_FSIZE, nullptr, &unlimited);
  FullDiskAtClose(
      program, accessibility,
      [&] {
        const rlimit small{100, unlimited.rlim_max};
        ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &small, nullptr), 0) << std::strerror(errno);
      },
      [&] { ASSERT_EQ(::prlimit(pid, RLIMIT_FSIZE, &unlimited, nullptr), 0) << std::strerror(errno); },
      "I/O ｴﾗｰ (223)");
}

// A file system of 64 KB in place of the dat folder, filled up. Mounting needs root.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& folder) : folder_(folder) {
    const fs::path aside = folder.string() + ".aside";
    fs::rename(folder, aside);
    fs::create_directory(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=755") == 0;
    error_ = std::strerror(errno);
    for (const auto& entry : fs::directory_iterator(aside)) fs::copy(entry.path(), folder / entry.path().filename());
    fs::remove_all(aside);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

  void Fill() const {
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler.write(block.data(), std::streamsize(block.size())); ++i) filler.flush();
  }
  void MakeRoom() const { fs::remove(folder_ / "filler"); }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string error_;
};

TEST(FullDisk, AFullFileSystemAtCloseKeepsTheShippedProfile) {
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  program.App().UseShippedProfile();
  const SmallFileSystem disk(program.App().Profile().parent_path());
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system: mounting one needs root here (" << disk.Error() << ")";
  program.Start(accessibility.Environment());
  FullDiskAtClose(
      program, accessibility, [&] { disk.Fill(); }, [&] { disk.MakeRoom(); }, "ﾃﾞｨｽｸがいっぱいです.");
}

// A FIFO where a picture is due cannot hold the window: the press that loads it reports the
// picture at once, and the program still ends at once on SIGTERM.
TEST(SpecialPictureFile, AFifoIsReportedAtOnceAndTheProgramStaysFree) {
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  ASSERT_TRUE(MakeAt(program.App().Picture("2"), SpecialFile::Fifo));
  ASSERT_TRUE(program.StartAndShow(accessibility.Environment())) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  ASSERT_TRUE(program.Press("Return"));  // the first step loads 1.bmp and 2.bmp
  const std::string report = "ﾌｧｲﾙ " + program.App().Path().string() + "//cg/2.bmp は開けません.";
  ASSERT_TRUE(ShowsBox(accessibility, report, 10s)) << BoxTexts(accessibility);
  program.Program().Signal(SIGTERM);
  EXPECT_EQ(program.Program().Wait(10s), 0) << "SIGTERM did not end the program";
}

}  // namespace
}  // namespace powapon::testing
