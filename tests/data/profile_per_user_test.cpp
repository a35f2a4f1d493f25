#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "data/in_out_error.h"
#include "data/profile.h"
#include "data_test_support.h"
#include "ordinary_user.h"

namespace powapon::testing {
namespace {

namespace fs = std::filesystem;

// The folders of one case, all under one temporary folder:
//   app/         the program folder, with dat/my.dat (its Text1 "shipped") and dat/name.dat
//   home/        HOME
//   data/        XDG_DATA_HOME, unless the case says otherwise; the user's profile goes in
//                data/powapon/, which does not exist yet
//   elsewhere/   where symbolic links point
// Every folder is the user's, but app/dat, which is locked unless the case opens it.
class Layout {
 public:
  explicit Layout(const OrdinaryUser& user) : user_(user) {
    for (const char* folder : {"app", "app/dat", "home", "data", "elsewhere"}) fs::create_directory(At(folder));
    WriteBytes(At("app/dat/my.dat"), Lines({"shipped"}));
    WriteBytes(At("app/dat/name.dat"), Lines({"Nana"}));
    for (const char* path : {"", "app", "home", "data", "elsewhere"}) user_.Own(At(path));
    ::chmod(At("app/dat").c_str(), 0555);
  }

  fs::path At(const std::string& relative) const { return relative.empty() ? root_.Path() : root_.Path() / relative; }
  std::string ProgramFolder() const { return At("app").string() + "/"; }
  const OrdinaryUser& User() const { return user_; }

  // A file of the user's with a profile whose Text1 is text1.
  void OwnProfile(const std::string& relative, const std::string& text1, mode_t mode = 0644) const {
    WriteBytes(At(relative), Lines({text1}));
    user_.Own(At(relative));
    ::chmod(At(relative).c_str(), mode);
  }
  void Link(const std::string& relative, const std::string& target) const {
    fs::create_symlink(target, At(relative));
    user_.Own(At(relative));
  }

 private:
  TempFolder root_{"powapon-per-user-"};
  const OrdinaryUser& user_;
};

// A file's bytes, or where they are many its first line and its size.
std::string Describe(const std::string& bytes) {
  if (bytes.size() <= 40) return bytes;
  return bytes.substr(0, bytes.find('\r')) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

// What a folder holds: each file's bytes, each link's target, each folder's mode.
std::map<std::string, std::string> Contents(const fs::path& root) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    if (S_ISLNK(info.st_mode)) {
      contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (S_ISDIR(info.st_mode)) {
      contents[name] = "folder " + std::to_string(info.st_mode & 07777);
    } else {
      ::chmod(entry.path().c_str(), info.st_mode | S_IRUSR);  // root reads it anyway
      contents[name] = Describe(ReadBytes(entry.path().string()).value_or("unreadable"));
      ::chmod(entry.path().c_str(), info.st_mode);
    }
  }
  return contents;
}

std::string Folder(mode_t mode) { return "folder " + std::to_string(mode); }

struct PerUserCase {
  const char* name;
  // Sets the case up; returns why it cannot be set up here, or "".
  std::function<std::string(const Layout&)> arrange;
  std::optional<std::string> xdgDataHome;  // relative to the temporary folder when absolute; unset: nullopt
  // What the load reads: the Text1 of the profile read, "" for none; and its error code.
  std::string read;
  int loadCode;
  // Where the close writes, relative to the temporary folder, and its error code. A close that
  // fails, or that does not write, leaves every file as it was.
  std::string written;
  int saveCode;
  // The folders the close makes, each for the user alone.
  std::vector<std::string> made;
};

void PrintTo(const PerUserCase& c, std::ostream* out) { *out << c.name; }

std::string Ready(const Layout&) { return ""; }

const std::string kOwn = "data/powapon/my.dat";

// An installed copy of the program sits in a folder the user may not write. Each row runs one load
// and one close, as the window does, as an ordinary user; the close adds "+" to Text1, so the
// written file shows which profile the load read.
const PerUserCase kCases[] = {
    {"FirstRunReadsTheShippedProfileAndWritesTheUsersOwn", Ready, "/data", "shipped", 0, kOwn, 0, {"data/powapon"}},
    {"LaterRunsReadAndWriteTheUsersOwn",
     [](const Layout& l) {
       fs::create_directory(l.At("data/powapon"));
       l.User().Own(l.At("data/powapon"));
       l.OwnProfile(kOwn, "own");
       return "";
     },
     "/data",
     "own",
     0,
     kOwn,
     0,
     {}},
    {"MissingFoldersAboveTheUsersProfileAreMade",
     Ready,
     "/data/deeper/still",
     "shipped",
     0,
     "data/deeper/still/powapon/my.dat",
     0,
     {"data/deeper", "data/deeper/still", "data/deeper/still/powapon"}},
    {"XdgDataHomeUnsetMeansTheHomeFolder",
     Ready,
     std::nullopt,
     "shipped",
     0,
     "home/.local/share/powapon/my.dat",
     0,
     {"home/.local", "home/.local/share", "home/.local/share/powapon"}},
    {"XdgDataHomeEmptyIsIgnored",
     Ready,
     "",
     "shipped",
     0,
     "home/.local/share/powapon/my.dat",
     0,
     {"home/.local", "home/.local/share", "home/.local/share/powapon"}},
    {"XdgDataHomeRelativeIsIgnored",
     Ready,
     "data",
     "shipped",
     0,
     "home/.local/share/powapon/my.dat",
     0,
     {"home/.local", "home/.local/share", "home/.local/share/powapon"}},
    {"AUsersProfileThatCannotBeReadIsNotWritten",
     [](const Layout& l) {
       fs::create_directory(l.At("data/powapon"));
       l.User().Own(l.At("data/powapon"));
       l.OwnProfile(kOwn, "own", 0200);
       return "";
     },
     "/data",
     "",
     5,
     "",
     0,
     {}},
    {"AUsersProfileThatCannotBeWrittenKeepsItsBytes",
     [](const Layout& l) {
       fs::create_directory(l.At("data/powapon"));
       l.User().Own(l.At("data/powapon"));
       l.OwnProfile(kOwn, "own", 0444);
       return "";
     },
     "/data",
     "own",
     0,
     "",
     5,
     {}},
    {"AUsersFolderThatCannotBeMadeWritesNothing",
     [](const Layout& l) {
       fs::create_directory(l.At("locked"));
       ::chmod(l.At("locked").c_str(), 0555);
       return "";
     },
     "/locked/data",
     "shipped",
     0,
     "",
     5,
     {}},
    {"AUsersProfileLinkedToAMissingFileCreatesThatFile",
     [](const Layout& l) {
       fs::create_directory(l.At("data/powapon"));
       l.User().Own(l.At("data/powapon"));
       l.Link(kOwn, l.At("elsewhere/real.dat"));
       return "";
     },
     "/data",
     "shipped",
     0,
     "elsewhere/real.dat",
     0,
     {}},
};

// A copy of the program in a folder the user may write keeps its profile there, also through links.
const PerUserCase kWritableCopyCases[] = {
    {"AWritableCopyKeepsItsProfileInItsOwnFolder",
     [](const Layout& l) {
       l.User().Own(l.At("app/dat"));
       ::chmod(l.At("app/dat").c_str(), 0755);
       l.User().Own(l.At("app/dat/my.dat"));
       return "";
     },
     "/data",
     "shipped",
     0,
     "app/dat/my.dat",
     0,
     {}},
    {"ADanglingLinkIsFollowedToTheFileItNames",
     [](const Layout& l) {
       ::chmod(l.At("app/dat").c_str(), 0755);
       l.User().Own(l.At("app/dat"));
       fs::remove(l.At("app/dat/my.dat"));
       l.Link("app/dat/my.dat", "../../elsewhere/real.dat");
       return "";
     },
     "/data",
     "",
     2,
     "elsewhere/real.dat",
     0,
     {}},
    {"ALinkToAFileElsewhereRewritesThatFileInItsFolder",
     [](const Layout& l) {
       ::chmod(l.At("app/dat").c_str(), 0755);
       l.User().Own(l.At("app/dat"));
       l.OwnProfile("elsewhere/real.dat", "linked");
       fs::remove(l.At("app/dat/my.dat"));
       l.Link("app/dat/my.dat", l.At("elsewhere/real.dat"));
       return "";
     },
     "/data",
     "linked",
     0,
     "elsewhere/real.dat",
     0,
     {}},
    // Anyone may make files in a sticky folder, but only a file's owner may replace it.
    {"AStickyFolderWithAnotherUsersWritableProfileRewritesItInPlace",
     [](const Layout& l) -> std::string {
       if (!l.User().IsNotTheTester()) return "needs root to give the profile to another user";
       ::chmod(l.At("app/dat").c_str(), 01777);
       ::chmod(l.At("app/dat/my.dat").c_str(), 0666);
       return "";
     },
     "/data",
     "shipped",
     0,
     "app/dat/my.dat",
     0,
     {}},
};

struct Outcome {
  int load = 0;
  int save = 0;
};

class PerUserProfile : public ::testing::TestWithParam<PerUserCase> {};

TEST_P(PerUserProfile, LoadAndClose) {
  const PerUserCase& c = GetParam();
  const std::optional<OrdinaryUser> user = OrdinaryUser::Find();
  if (!user) GTEST_SKIP() << "no user \"nobody\" to run as";
  const Layout layout(*user);
  if (const std::string reason = c.arrange(layout); !reason.empty()) GTEST_SKIP() << reason;
  const auto before = Contents(layout.At(""));

  int outcome[2];
  ASSERT_EQ(::pipe(outcome), 0);
  const int status = user->Run([&] {
    ::umask(022);
    (void)::chdir(layout.At("").c_str());
    ::setenv("HOME", layout.At("home").c_str(), 1);
    if (!c.xdgDataHome) {
      ::unsetenv("XDG_DATA_HOME");
    } else {
      const std::string value =
          c.xdgDataHome->starts_with('/') ? layout.At("").string() + *c.xdgDataHome : *c.xdgDataHome;
      ::setenv("XDG_DATA_HOME", value.c_str(), 1);
    }
    Outcome result;
    DataFiles data;
    try {
      LoadData(layout.ProgramFolder(), data);
    } catch (const EInOutError& error) {
      result.load = error.ErrorCode;
    }
    data.MyData.Text1 += "+";
    try {
      SaveData(data);
    } catch (const EInOutError& error) {
      result.save = error.ErrorCode;
    }
    return ::write(outcome[1], &result, sizeof result) == sizeof result ? 0 : 1;
  });
  ::close(outcome[1]);
  Outcome result;
  const bool reported = ::read(outcome[0], &result, sizeof result) == sizeof result;
  ::close(outcome[0]);
  if (status == OrdinaryUser::kCannotSwitch) GTEST_SKIP() << "this machine does not let root change user";
  ASSERT_TRUE(reported) << "the child ended with " << status;

  EXPECT_EQ(result.load, c.loadCode);
  EXPECT_EQ(result.save, c.saveCode);
  // Nothing but the written file and the folders made for it changed; no new file is left over.
  auto expected = before;
  if (!c.written.empty()) expected[c.written] = Describe(ProfileFile(Profile(c.read + "+", {}, "", "", "")));
  for (const std::string& folder : c.made) expected[folder] = Folder(0700);
  EXPECT_EQ(Contents(layout.At("")), expected);
}

INSTANTIATE_TEST_SUITE_P(InstalledCopy, PerUserProfile, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(WritableCopy, PerUserProfile, ::testing::ValuesIn(kWritableCopyCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A new profile gets the permissions the user's umask leaves, and the umask stays as it was.
TEST(NewProfile, TakesThePermissionsTheUmaskLeaves) {
  const TempFolder folder("powapon-umask-");
  const struct {
    mode_t umask;
    mode_t file;
  } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    const std::string path = (folder.Path() / ("my" + std::to_string(c.umask) + ".dat")).string();
    const pid_t child = ::fork();
    if (child == 0) {
      ::umask(c.umask);
      try {
        SaveProfile(path, tmy{});
      } catch (const EInOutError&) {
        ::_exit(1);
      }
      ::_exit(::umask(0) == c.umask ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(status, 0) << "exit 1: the save failed, 2: the umask was changed";
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, c.file);
  }
}

}  // namespace
}  // namespace powapon::testing
