#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "data/in_out_error.h"
#include "data/profile.h"
#include "data/profile_format.h"
#include "data_test_support.h"
#include "ordinary_user.h"
#include "support/not_plain_files.h"

namespace powapon::testing {
namespace {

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

int SaveAndReport(const DataFiles& data) {
  try {
    SaveData(data);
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

  DataFiles Changed() const {
    DataFiles data;
    data.Profile = LocateProfile(folder_.ProgramFolder());
    data.MyData.Text1 = "changed";
    data.ProfileMayBeWritten = true;
    return data;
  }

  ProgramFolderFixture folder_;
};

TEST_F(ProfileSave, ShippedFilesLoadAndTheProfileIsWrittenBackByteForByte) {
  const DataFiles data = Shipped();
  const auto shipped = ReadBytes(kShippedDat + "/my.dat");
  ASSERT_TRUE(shipped);
  EXPECT_EQ(std::count(shipped->begin(), shipped->end(), '\n'), 521);
  EXPECT_FALSE(data.MyData.Text1.empty());
  const std::set<std::string> names(data.NameList.begin(), data.NameList.end());
  EXPECT_EQ(names.size(), 226u) << "226 different names";
  EXPECT_FALSE(names.contains(""));

  SaveData(data);
  EXPECT_EQ(ReadBytes(folder_.MyDat()), shipped);
  EXPECT_EQ(FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"})) << "no temporary file left";
}

TEST_F(ProfileSave, TheNewFileKeepsTheOldFilesPermissions) {
  DataFiles data = Shipped();
  ::chmod(folder_.MyDat().c_str(), 0640);
  SaveData(Changed());
  EXPECT_EQ(ModeOf(folder_.MyDat()), 0640u);
  EXPECT_EQ(ReadBytes(folder_.MyDat()), ProfileFile(Changed().MyData));
}

TEST_F(ProfileSave, ASymbolicLinkKeepsPointingAtTheRewrittenFile) {
  const std::string real = folder_.Root() + "/real.dat";
  WriteBytes(real, "old");
  std::filesystem::create_symlink(real, folder_.MyDat());
  SaveData(Changed());
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.MyDat()));
  EXPECT_EQ(ReadBytes(real), ProfileFile(Changed().MyData));
}

TEST_F(ProfileSave, AFileWithoutWriteBitsIsDeniedAndStaysAsItWas) {
  Shipped();
  const auto before = ReadBytes(folder_.MyDat());
  ::chmod(folder_.MyDat().c_str(), 0444);
  try {
    SaveData(Changed());
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 5);
    EXPECT_STREQ(error.what(), "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  }
  EXPECT_EQ(ReadBytes(folder_.MyDat()), before);
  EXPECT_EQ(ModeOf(folder_.MyDat()), 0444u);
  EXPECT_EQ(FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
}

// The user's own rights decide, not root's: the save runs as "nobody" in a child process.
class ProfileSaveAsUser : public ProfileSave {
 protected:
  void SetUp() override {
    user_ = OrdinaryUser::Find();
    if (!user_ || !user_->IsNotTheTester()) GTEST_SKIP() << "needs root and a user \"nobody\" to run the save as";
    user_->Own(folder_.Root());
  }

  int SaveAsUser(const DataFiles& data) {
    return user_->Run([&] { return SaveAndReport(data); });
  }

  std::optional<OrdinaryUser> user_;
};

TEST_F(ProfileSaveAsUser, AFileTheUserMayNotWriteIsDeniedEvenInTheirOwnFolder) {
  Shipped();
  const auto before = ReadBytes(folder_.MyDat());
  // The folder is the user's, so a new file could be renamed over the profile; the profile is root's.
  user_->Own(folder_.Dat());
  ::chmod(folder_.MyDat().c_str(), 0644);
  const int code = SaveAsUser(Changed());
  if (code == OrdinaryUser::kCannotSwitch) GTEST_SKIP() << "this machine does not let root change user";
  EXPECT_EQ(code, 5);
  EXPECT_EQ(ReadBytes(folder_.MyDat()), before);
  EXPECT_EQ(FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
}

TEST_F(ProfileSaveAsUser, AFileTheUserMayWriteInAFolderTheyMayNotIsRewrittenInPlace) {
  Shipped();
  user_->Own(folder_.MyDat());
  ::chmod(folder_.Dat().c_str(), 0755);
  const int code = SaveAsUser(Changed());
  if (code == OrdinaryUser::kCannotSwitch) GTEST_SKIP() << "this machine does not let root change user";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadBytes(folder_.MyDat()), ProfileFile(Changed().MyData));
}

TEST_F(ProfileSave, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
  Shipped();
  const auto before = ReadBytes(folder_.MyDat());
  DataFiles big = Changed();
  big.MyData.Text2.assign(1 << 20, 'x');
  // A file size limit stands in for a full disk: writes past it fail with EFBIG.
  const int code = InChildProcess([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100000, 100000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return SaveAndReport(big);
  });
  EXPECT_EQ(code, 223);
  EXPECT_EQ(ReadBytes(folder_.MyDat()), before);
  EXPECT_EQ(FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
}

// The shipped profile fits the writer's buffer, so its only write is the flush before the close.
// A file size limit stands in for a disk that fills up there: no byte may reach the profile.
TEST_F(ProfileSave, AFlushThatFailsLeavesTheShippedProfileAndNothingNew) {
  const DataFiles shipped = Shipped();
  const auto before = ReadBytes(folder_.MyDat());
  ASSERT_TRUE(before);
  DataFiles changed = shipped;
  changed.MyData.Text1 += " changed";
  const std::string changedBytes = ProfileFile(changed.MyData);
  ASSERT_LT(changedBytes.size(), 4096u) << "the profile no longer fits one buffer";
  for (const rlim_t room : {rlim_t(0), rlim_t(100), rlim_t(changedBytes.size() - 1)}) {
    SCOPED_TRACE(room);
    const int code = InChildProcess([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{room, room};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      return SaveAndReport(changed);
    });
    EXPECT_EQ(code, 223) << "I/O ｴﾗｰ (223): the file is too large";
    EXPECT_EQ(ReadBytes(folder_.MyDat()), before);
    EXPECT_EQ(FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat", "name.dat"}));
  }
  // With room again the save goes through.
  EXPECT_EQ(InChildProcess([&] { return SaveAndReport(changed); }), 0);
  EXPECT_EQ(ReadBytes(folder_.MyDat()), changedBytes);
}

TEST_F(ProfileSave, ASpecialFileOrAMissingFolderIsRefusedAndLeftAsItWas) {
  for (const SpecialFile kind : {SpecialFile::Folder, SpecialFile::Fifo, SpecialFile::Socket, SpecialFile::Device}) {
    SCOPED_TRACE(NameOf(kind));
    if (!MakeSpecialFile(kind, folder_.MyDat())) continue;  // a device node needs root
    struct stat before {};
    ::lstat(folder_.MyDat().c_str(), &before);
    EXPECT_EQ(InChildProcess([&] {
                ::alarm(10);  // a save that waits for ever ends by the alarm
                return SaveAndReport(Changed());
              }),
              5);
    struct stat after {};
    ::lstat(folder_.MyDat().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(FolderEntries(folder_.Dat()), (std::set<std::string>{"my.dat"}));
    std::filesystem::remove_all(folder_.MyDat());
  }
  std::filesystem::remove_all(folder_.Dat());
  EXPECT_EQ(SaveAndReport(Changed()), 3);
  EXPECT_FALSE(std::filesystem::exists(folder_.Dat()));
}

TEST_F(ProfileSave, ASaveRemovesTheNewFilesThatKilledSavesLeft) {
  Shipped();
  const std::set<std::string> others = {"my.dat.tmp", ".my.dat.short.tmp", ".name.dat.aBcD3f.tmp", ".my.dat.aBcD3f"};
  for (const std::string& name : others) WriteBytes(folder_.Dat() + "/" + name, "x");
  WriteBytes(folder_.Dat() + "/.my.dat.aBcD3f.tmp", "left by a killed save");
  WriteBytes(folder_.Dat() + "/.my.dat.123456.tmp", "");
  SaveData(Changed());
  std::set<std::string> expected = others;
  expected.insert({"my.dat", "name.dat"});
  EXPECT_EQ(FolderEntries(folder_.Dat()), expected);
}

// A save of the shipped profile killed at any moment leaves the old profile or the new one, never
// anything else. A child saves two versions by turns until it is killed; the kills fall at random
// points of that. How many land inside a save depends on how fast the file system syncs, so the
// kills go on until 100 have.
TEST_F(ProfileSave, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
  DataFiles first = Shipped();
  DataFiles second = first;
  second.MyData.Text1 += " and more";
  second.MyData.Cells.fill(200);
  const std::string firstBytes = ProfileFile(first.MyData);
  const std::string secondBytes = ProfileFile(second.MyData);
  ASSERT_EQ(ReadBytes(folder_.MyDat()), firstBytes);

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay(200, 20000);  // microseconds
  const std::set<std::string> atRest = {"my.dat", "name.dat"};
  constexpr int kMidSaveKills = 100;
  constexpr int kMostRuns = 3000;
  int midSave = 0;
  int sawFirst = 0;
  int run = 0;
  for (; run < kMostRuns && midSave < kMidSaveKills; ++run) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) {
        SaveData(second);
        SaveData(first);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const auto bytes = ReadBytes(folder_.MyDat());
    ASSERT_TRUE(bytes) << "run " << run << ": the profile is gone";
    ASSERT_TRUE(*bytes == firstBytes || *bytes == secondBytes)
        << "run " << run << ": " << bytes->size() << " bytes, neither version";
    sawFirst += *bytes == firstBytes;
    // A new file left behind shows that the kill came in the middle of a save.
    midSave += FolderEntries(folder_.Dat()) != atRest;
  }
  RecordProperty("killed_mid_save", midSave);
  RecordProperty("left_first", sawFirst);
  std::cout << midSave << " of " << run << " kills came in the middle of a save; " << sawFirst
            << " left the first version\n";
  EXPECT_GE(midSave, kMidSaveKills) << "too few kills landed inside a save to prove anything";
  EXPECT_GT(sawFirst, 0) << "no kill left the first version";
  EXPECT_LT(sawFirst, run) << "no kill left the second version";
  // The next save that goes through clears what the killed ones left.
  SaveData(first);
  EXPECT_EQ(FolderEntries(folder_.Dat()), atRest);
}

}  // namespace
}  // namespace powapon::testing
