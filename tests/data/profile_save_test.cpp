#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "data/byte_stream.h"
#include "data/in_out_error.h"
#include "data/profile.h"
#include "data/profile_format.h"
#include "data_test_support.h"

namespace powapon {
namespace {

using test::ProfileFile;

const std::string kShippedDat = std::string(POWAPON_APP_DIR) + "/dat";

// Runs `body` in a child process and returns its exit status: a failed save exits with its
// error code, a save that went through with 0.
int InChildProcess(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
}

int SaveAndReport(const std::string& programFolder, const DataFiles& data) {
  try {
    SaveData(programFolder, data);
    return 0;
  } catch (const EInOutError& error) {
    return error.ErrorCode < 256 ? error.ErrorCode : 255;
  }
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class ProfileSave : public ::testing::Test {
 protected:
  DataFiles Shipped() {
    std::filesystem::copy_file(kShippedDat + "/my.dat", folder_.MyDat());
    std::filesystem::copy_file(kShippedDat + "/name.dat", folder_.NameDat());
    DataFiles data;
    LoadData(folder_.ProgramFolder(), data);
    return data;
  }

  DataFiles Changed() {
    DataFiles data;
    data.MyData.Text1 = "changed";
    return data;
  }

  test::ProgramFolderFixture folder_;
};

TEST_F(ProfileSave, ShippedFilesLoadAndTheProfileIsWrittenBackByteForByte) {
  const DataFiles data = Shipped();
  const auto shipped = test::ReadBytes(kShippedDat + "/my.dat");
  ASSERT_TRUE(shipped);
  EXPECT_EQ(std::count(shipped->begin(), shipped->end(), '\n'), 521);
  EXPECT_FALSE(data.MyData.Text1.empty());
  const std::set<std::string> names(data.NameList.begin(), data.NameList.end());
  EXPECT_EQ(names.size(), 226u) << "226 different names";
  EXPECT_FALSE(names.contains(""));

  SaveData(folder_.ProgramFolder(), data);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), shipped);
  EXPECT_EQ(test::FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}))
      << "no temporary file left";
}

TEST_F(ProfileSave, TheNewFileKeepsTheOldFilesPermissions) {
  DataFiles data = Shipped();
  ::chmod(folder_.MyDat().c_str(), 0640);
  SaveData(folder_.ProgramFolder(), Changed());
  EXPECT_EQ(ModeOf(folder_.MyDat()), 0640u);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), ProfileFile(Changed().MyData));
}

TEST_F(ProfileSave, ASymbolicLinkKeepsPointingAtTheRewrittenFile) {
  const std::string real = folder_.Root() + "/real.dat";
  test::WriteBytes(real, "old");
  std::filesystem::create_symlink(real, folder_.MyDat());
  SaveData(folder_.ProgramFolder(), Changed());
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.MyDat()));
  EXPECT_EQ(test::ReadBytes(real), ProfileFile(Changed().MyData));
}

TEST_F(ProfileSave, AFileWithoutWriteBitsIsDeniedAndStaysAsItWas) {
  Shipped();
  const auto before = test::ReadBytes(folder_.MyDat());
  ::chmod(folder_.MyDat().c_str(), 0444);
  try {
    SaveData(folder_.ProgramFolder(), Changed());
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 5);
    EXPECT_STREQ(error.what(), "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  }
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), before);
  EXPECT_EQ(ModeOf(folder_.MyDat()), 0444u);
  EXPECT_EQ(test::FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
}

// The user's own rights decide, not root's: the save runs as "nobody" in a child process.
class ProfileSaveAsUser : public ProfileSave {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the save as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user \"nobody\" to run the save as";
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    ASSERT_EQ(::chown(folder_.Root().c_str(), uid_, gid_), 0);
  }

  int SaveAsUser(const DataFiles& data) {
    return InChildProcess([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) return 200;
      return SaveAndReport(folder_.ProgramFolder(), data);
    });
  }

  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

TEST_F(ProfileSaveAsUser, AFileTheUserMayNotWriteIsDeniedEvenInTheirOwnFolder) {
  Shipped();
  const auto before = test::ReadBytes(folder_.MyDat());
  // The folder is the user's, so a new file could be renamed over the profile; the profile is root's.
  ASSERT_EQ(::chown(folder_.Dat().c_str(), uid_, gid_), 0);
  ::chmod(folder_.MyDat().c_str(), 0644);
  const int code = SaveAsUser(Changed());
  if (code == 200) GTEST_SKIP() << "this machine does not let root change user";
  EXPECT_EQ(code, 5);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), before);
  EXPECT_EQ(test::FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
}

TEST_F(ProfileSaveAsUser, AFileTheUserMayWriteInAFolderTheyMayNotIsRewrittenInPlace) {
  Shipped();
  ASSERT_EQ(::chown(folder_.MyDat().c_str(), uid_, gid_), 0);
  ::chmod(folder_.Dat().c_str(), 0755);
  const int code = SaveAsUser(Changed());
  if (code == 200) GTEST_SKIP() << "this machine does not let root change user";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), ProfileFile(Changed().MyData));
}

TEST_F(ProfileSave, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  Shipped();
  const auto before = test::ReadBytes(folder_.MyDat());
  DataFiles big;
  big.MyData.Text2.assign(1 << 20, 'x');
  // A file size limit stands in for a full disk: writes past it fail with EFBIG.
  const int code = InChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return SaveAndReport(folder_.ProgramFolder(), big);
  });
  EXPECT_EQ(code, EFBIG);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), before);
  EXPECT_EQ(test::FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
}

// A save killed at any moment leaves the old profile or the new one, never anything else.
TEST_F(ProfileSave, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
  const auto record = [](char fill) {
    DataFiles data;
    for (std::string* text : {&data.MyData.Text1, &data.MyData.Text2, &data.MyData.Text3, &data.MyData.Text4})
      text->assign(1 << 20, fill);
    data.MyData.Cells.fill(std::uint8_t(fill));
    return data;
  };
  const DataFiles oldData = record('o');
  const DataFiles newData = record('n');
  const std::string oldBytes = ProfileFile(oldData.MyData);
  const std::string newBytes = ProfileFile(newData.MyData);

  // How long one save takes here, so that the kills spread over all of it.
  SaveData(folder_.ProgramFolder(), oldData);
  const auto start = std::chrono::steady_clock::now();
  SaveData(folder_.ProgramFolder(), newData);
  const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> delay(0, saveTime.count() * 3 / 2 + 200);
  int sawOld = 0;
  int sawNew = 0;
  for (int run = 0; run < 60; ++run) {
    SaveData(folder_.ProgramFolder(), oldData);
    const pid_t child = ::fork();
    if (child == 0) {
      SaveData(folder_.ProgramFolder(), newData);
      ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const auto bytes = test::ReadBytes(folder_.MyDat());
    ASSERT_TRUE(bytes) << "run " << run << ": the profile is gone";
    const bool isOld = *bytes == oldBytes;
    const bool isNew = *bytes == newBytes;
    ASSERT_TRUE(isOld || isNew) << "run " << run << ": " << bytes->size() << " bytes, neither old nor new";
    sawOld += isOld;
    sawNew += isNew;
    // A killed save may leave its unfinished new file behind, never in the profile's place.
    for (const std::string& name : test::FolderEntries(folder_.Dat()))
      if (name != "my.dat") std::filesystem::remove(folder_.Dat() + "/" + name);
  }
  RecordProperty("old", sawOld);
  RecordProperty("new", sawNew);
}

}  // namespace
}  // namespace powapon
