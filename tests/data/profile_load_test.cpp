/*
 * Pins down how LoadData and SaveData treat my.dat and name.dat: which bytes give which record,
 * which numbers are refused, and which failures leave the profile unwritten at close. The load
 * reads the profile first and the names second, and what it leaves in DataFiles,
 * ProfileMayBeWritten included, decides whether the save writes. Parsing cases run in the test
 * process. Cases that may hang, run out of descriptors or need fewer permissions run in a forked
 * child, whose exit status carries the error code back to the parent.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <functional>

#include "data/in_out_error.h"
#include "data/profile.h"
#include "data_test_support.h"
#include "support/not_plain_files.h"

namespace powapon::testing {
namespace {

// Fills the texts and the four integers but no cell. Only the first integer varies, so a bad one
// fails on the second line, when just Text1 has been read.
std::string EightLines(const std::string& value1 = "1") { return Lines({"T", value1, "2", "3", "4", "A", "B", "C"}); }

// A whole profile whose cells hold 0, 1, 2, ... 255, 0, 1, ...
tmy CountingProfile() {
  tmy my = Profile("T", {1, 2, 3, 4}, "A", "B", "C");
  // The cast wraps at 256, so cell 255 holds 255, cell 256 holds 0 and the last one, cell 512,
  // holds 0 again.
  for (std::size_t i = 0; i < my.Cells.size(); ++i) my.Cells[i] = std::uint8_t(i);
  return my;
}

class ProfileFiles : public ::testing::Test {
 protected:
  // Loads the profile with a one-name name file beside it.
  DataFiles Load(const std::string& profileBytes) {
    WriteBytes(folder_.MyDat(), profileBytes);
    WriteBytes(folder_.NameDat(), Lines({"Nana"}));
    DataFiles data;
    LoadData(folder_.ProgramFolder(), data);
    return data;
  }

  ProgramFolderFixture folder_;
};

TEST_F(ProfileFiles, LoadAndWriteBackEveryShapeOfFile) {
  struct Case {
    const char* name;
    std::string file;
    tmy loaded;
  };
  // One "$", 23 zeros and 8 digits make exactly 32 bytes, the most that is read of a number. In
  // the 33-byte case below, 31 zeros and "15" are cut to 31 zeros and "1", which gives 1.
  const std::string maxHex = "$" + std::string(23, '0') + "7FFFFFFF";  // 32 bytes
  // Blanks before a number and empty lines are skipped, and the next blank ends it, so " +12 word"
  // gives 12. CR ends a line with or without LF, but LF alone does not. Cells keep the value
  // modulo 256: 300 gives 44, -1 gives 255, and $1FF, which is 511, gives 255. The 1A byte counts
  // as the end of the file, so the 6 after it is not read; its literal is split because "\x1A6"
  // would be taken as one longer escape.
  const Case cases[] = {
      {"eight lines: cells 0", EightLines(), Profile("T", {1, 2, 3, 4}, "A", "B", "C")},
      {"empty file: empty texts and zeros", "", tmy{}},
      {"lines after 521 ignored", ProfileFile(CountingProfile()) + Lines({"999", "extra"}), CountingProfile()},
      {"blank, +12, blank and a word", Lines({"T", " +12 word", "$1F", "3", "4", "A", "B", "C"}),
       Profile("T", {12, 31, 3, 4}, "A", "B", "C")},
      {"cells keep the low 8 bits", EightLines() + Lines({"300", "-1", "256", "$1FF"}),
       Profile("T", {1, 2, 3, 4}, "A", "B", "C", {{0, 44}, {1, 255}, {2, 0}, {3, 255}})},
      {"empty line where an integer is due", Lines({"T", "", "5", "6", "7", "8", "A", "B"}),
       Profile("T", {5, 6, 7, 8}, "A", "B", "")},
      {"blanks kept in texts", Lines({"  a b  ", "1", "2", "3", "4", "\t x ", " ", ""}),
       Profile("  a b  ", {1, 2, 3, 4}, "\t x ", " ", "")},
      {"LF alone: Text1 takes the whole file", "T\n1\n2\nA\n", Profile("T\n1\n2\nA\n", {0, 0, 0, 0}, "", "", "")},
      {"CR without LF", "T\r1\r2\r3\r4\rA\rB\rC\r9\r", Profile("T", {1, 2, 3, 4}, "A", "B", "C", {{0, 9}})},
      {"1A hex in the middle ends the file",
       Lines({"T", "5",
              "\x1A"
              "6",
              "7"}),
       Profile("T", {5, 0, 0, 0}, "", "", "")},
      {"a 33-byte number: its first 32 bytes", EightLines(std::string(31, '0') + "15"),
       Profile("T", {1, 2, 3, 4}, "A", "B", "C")},
      {"limits of the integers", Lines({"T", "2147483647", "-2147483647", maxHex, "$FFFFFFFF"}),
       Profile("T", {INT32_MAX, -INT32_MAX, INT32_MAX, -1}, "", "", "")},
      {"$80000000 is the lowest integer", Lines({"T", "$80000000"}), Profile("T", {INT32_MIN, 0, 0, 0}, "", "", "")},
      {"Shift-JIS bytes kept as they are", Lines({"\x83\x5C\x82\xD5", "1", "2", "3", "4", "\x95\x5C", "", ""}),
       Profile("\x83\x5C\x82\xD5", {1, 2, 3, 4}, "\x95\x5C", "", "")},
      {"no line end after the last value", "T\r\n42", Profile("T", {42, 0, 0, 0}, "", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFiles data = Load(c.file);
    EXPECT_EQ(data.MyData, c.loaded);
    EXPECT_EQ(data.NameList[0], "Nana");
    EXPECT_TRUE(data.ProfileMayBeWritten);
    // The save is handed no folder, only what the load left in data. However short the input was,
    // all 521 lines come out.
    SaveData(data);
    EXPECT_EQ(ReadBytes(folder_.MyDat()), ProfileFile(c.loaded)) << "written back in full, 521 lines";
  }
}

TEST_F(ProfileFiles, NoNumberStopsTheLoadClosesTheFileAndKeepsTheFileAtClose) {
  struct Case {
    const char* name;
    std::string file;
  };
  // "-2147483648" is refused although an int32 can hold it, and so is a sign before "$". Cutting
  // the 33 digits to 32 does not help, as they are still far too large. "12abc" fails because no
  // blank separates the word from the number.
  const Case cases[] = {
      {"abc", EightLines("abc")},
      {"-2147483648", EightLines("-2147483648")},
      {"2147483648", EightLines("2147483648")},
      {"33 digits", EightLines(std::string(33, '1'))},
      {"$ alone", EightLines("$")},
      {"$100000000", EightLines("$100000000")},
      {"-$1F", EightLines("-$1F")},
      {"1.5", EightLines("1.5")},
      {"12abc", EightLines("12abc")},
      {"+ alone", EightLines("+")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder_.MyDat(), c.file);
    WriteBytes(folder_.NameDat(), Lines({"Nana"}));
    DataFiles data;
    // A marker that a read of the name file would replace.
    data.NameList[0] = "unread";
    // Taken before the load, so a descriptor left open by the exception shows as a higher count
    // afterwards.
    const int openFiles = OpenFileCount();
    try {
      LoadData(folder_.ProgramFolder(), data);
      FAIL() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, 106);
      EXPECT_STREQ(error.what(), "入力値が数値ではありません");
    }
    EXPECT_EQ(OpenFileCount(), openFiles) << "the profile file is closed";
    EXPECT_EQ(data.MyData.Text1, "T") << "what was read before stays";
    EXPECT_EQ(data.NameList[0], "unread") << "the name file is not read";
    EXPECT_FALSE(data.ProfileMayBeWritten);

    SaveData(data);
    EXPECT_EQ(ReadBytes(folder_.MyDat()), c.file) << "the partial record does not overwrite the file";
  }
}

TEST_F(ProfileFiles, NoNumberInTheCellsKeepsTheCellsReadBefore) {
  WriteBytes(folder_.MyDat(), EightLines() + Lines({"7", "8", "abc", "9"}));
  DataFiles data;
  EXPECT_THROW(LoadData(folder_.ProgramFolder(), data), EInOutError);
  // Cells 0 and 1 were stored before "abc" failed as cell 2; the 9 after it is not reached, and
  // the remaining cells stay 0.
  EXPECT_EQ(data.MyData, Profile("T", {1, 2, 3, 4}, "A", "B", "C", {{0, 7}, {1, 8}}));
}

TEST_F(ProfileFiles, NameFileShortOrLong) {
  struct Case {
    const char* name;
    int lines;
    int namesFilled;
  };
  // With 3 lines, names 0 to 2 are filled and 3 to 225 stay empty; with 230 lines, name226 to
  // name229 are dropped.
  for (const Case& c :
       {Case{"short: the missing names empty", 3, 3}, Case{"long: lines after 226 ignored", 230, 226}}) {
    SCOPED_TRACE(c.name);
    std::string names;
    for (int i = 0; i < c.lines; ++i) names += "name" + std::to_string(i) + "\r\n";
    WriteBytes(folder_.MyDat(), EightLines());
    WriteBytes(folder_.NameDat(), names);
    DataFiles data;
    LoadData(folder_.ProgramFolder(), data);
    for (int i = 0; i < 226; ++i) {
      EXPECT_EQ(data.NameList[std::size_t(i)], i < c.namesFilled ? "name" + std::to_string(i) : "") << i;
    }
  }
}

// What fails the load, in a child process that may be restricted, and what the close then does.
struct LoadFailure {
  const char* name;
  std::function<bool(const ProgramFolderFixture&)> spoil;  // false: cannot be made here
  int code;
  bool profileWritten;  // else the close leaves the profile's path exactly as it was
  // Applied in the child only, so the test process keeps its own permissions and limits.
  // kNoPermissionOverride is for runs as root, which would otherwise read a file whatever its mode
  // says.
  enum Restriction { kNone, kNoPermissionOverride, kFewFreeFiles } restriction = kNone;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadFailure.
void PrintTo(const LoadFailure& c, std::ostream* out) { *out << c.name; }

// Lowers the limit of open files to the highest one open now and takes every number below it, so
// that the next open fails with too many open files. Returns what lift needs.
std::vector<int> TakeEveryFreeFile(rlimit& before) {
  ::getrlimit(RLIMIT_NOFILE, &before);
  int highest = 0;
  // The listing's own descriptor is seen too and is free again after the loop. With 0, 1 and 2
  // open, the listing gets 3, the limit becomes 4, and one open below takes 3 before the next one
  // fails.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  // Only the soft limit drops. The hard limit stays, as an ordinary user could not raise it again.
  const rlimit few{rlim_t(highest + 1), before.rlim_max};
  ::setrlimit(RLIMIT_NOFILE, &few);
  std::vector<int> taken;
  // open hands out the lowest free number, so gaps below the limit are filled as well; the loop
  // ends at the first failure.
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  return taken;
}

class LoadFailures : public ::testing::TestWithParam<LoadFailure> {
 protected:
  // Loads in a child process, then lifts the restriction and closes as the window does: the
  // save runs with what the load left. Returns the load's error code, 0 for none.
  int LoadThenClose(LoadFailure::Restriction restriction) {
    // The child leaves through _exit alone, so it runs no destructors and the temporary folder is
    // removed once, by the parent.
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(10);  // a load that waits for ever ends the child by the alarm
      // 200 and 201 stand for trouble in the child itself. An exit status holds 8 bits, so the
      // load codes must stay below 200 to be told apart; the highest expected here is 106.
      if (restriction == LoadFailure::kNoPermissionOverride && !DropFilePermissionOverride()) ::_exit(200);
      rlimit before{};
      std::vector<int> taken;
      if (restriction == LoadFailure::kFewFreeFiles) {
        // UndefinedBehaviorSanitizer checks an object's type through a pipe the first time it
        // meets it, which it could not do with no file left: it meets them in a load that goes
        // through and one that fails, before.
        DataFiles warmUp;
        LoadData(folder_.ProgramFolder(), warmUp);
        try {
          LoadData(folder_.Root() + "/no such folder/", warmUp);
        } catch (const EInOutError&) {
        }
        taken = TakeEveryFreeFile(before);
      }
      DataFiles data;
      int code = 0;
      try {
        LoadData(folder_.ProgramFolder(), data);
      } catch (const EInOutError& error) {
        // data is kept as the failed load left it, since the save below has to judge by that
        // state.
        code = error.ErrorCode;
      }
      for (const int fd : taken) ::close(fd);
      // Descriptors and limit are given back before the save, so it cannot fail for lack of them.
      // In the other cases taken is empty and before is all zero; setting that would forbid every
      // new open.
      if (!taken.empty()) ::setrlimit(RLIMIT_NOFILE, &before);
      try {
        SaveData(data);
      } catch (const EInOutError&) {
        ::_exit(201);
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus its number, so the alarm, signal 14, gives 142,
    // which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  ProgramFolderFixture folder_;
};

struct PathState {
  bool exists;
  struct stat info;
  std::optional<std::string> bytes;
};

PathState StateOf(const std::string& path) {
  PathState state{};
  // lstat describes the path itself and does not follow a symbolic link.
  state.exists = ::lstat(path.c_str(), &state.info) == 0;
  // Only regular files are read: opening a FIFO for reading would wait for a writer.
  if (state.exists && S_ISREG(state.info.st_mode)) state.bytes = ReadBytes(path);
  return state;
}

TEST_P(LoadFailures, AreRaisedAtOnceAndOnlyAProfileReadWholeOrMissingIsWrittenAtClose) {
  const LoadFailure& c = GetParam();
  WriteBytes(folder_.MyDat(), ProfileFile(CountingProfile()));
  WriteBytes(folder_.NameDat(), Lines({"Nana"}));
  // A time long past on the profile shows whether the close wrote it.
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // Must follow WriteBytes, which would set the time to now.
  std::filesystem::last_write_time(folder_.MyDat(), longAgo);
  if (!c.spoil(folder_)) GTEST_SKIP() << "cannot be made here";
  // Taken after spoil, because the spoilt path is what an unwritten profile has to match.
  const PathState before = StateOf(folder_.MyDat());

  const int code = LoadThenClose(c.restriction);
  ASSERT_NE(code, 200) << "the capabilities could not be given up";
  ASSERT_NE(code, 201) << "the close failed";
  EXPECT_EQ(code, c.code);

  const PathState after = StateOf(folder_.MyDat());
  if (c.profileWritten) {
    ASSERT_TRUE(after.exists);
    EXPECT_NE(std::filesystem::last_write_time(folder_.MyDat()), longAgo);
    // A rewritten profile has the same bytes as before, so only the time above proves the write; a
    // missing one is created from an empty record.
    EXPECT_EQ(after.bytes, ProfileFile(before.exists ? CountingProfile() : tmy{}));
  } else {
    ASSERT_EQ(after.exists, before.exists);
    if (before.exists) {
      // A save that puts a new file in place of the old one would change the inode even with equal
      // bytes.
      EXPECT_EQ(after.info.st_ino, before.info.st_ino) << "replaced";
      EXPECT_EQ(after.info.st_mode, before.info.st_mode);
      EXPECT_EQ(after.info.st_mtim.tv_sec, before.info.st_mtim.tv_sec) << "written";
      EXPECT_EQ(after.bytes, before.bytes);
    }
  }
  // One case removes dat altogether, and listing a missing folder would throw.
  if (std::filesystem::is_directory(folder_.Dat())) {
    for (const std::string& name : FolderEntries(folder_.Dat()))
      EXPECT_TRUE(name == "my.dat" || name == "name.dat") << name << " left in dat";
  }
}

bool Spoil(const std::string& path, SpecialFile kind) { return MakeSpecialFile(kind, path); }

// The codes expected are 2 for a missing file, 3 for a missing folder, 4 for too many open files,
// 5 for refused access or a path that is no plain file, and 106 for a bad number. Failures of the
// name file still have the profile written, because it was read whole before them. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailures,
    ::testing::Values(
        LoadFailure{"MissingProfileIsCreated", [](const auto& f) { return std::filesystem::remove(f.MyDat()); }, 2,
                    true},
        LoadFailure{"MissingDatFolder", [](const auto& f) { return std::filesystem::remove_all(f.Dat()) > 0; }, 3,
                    false},
        LoadFailure{"NoReadPermission", [](const auto& f) { return ::chmod(f.MyDat().c_str(), 0200) == 0; }, 5, false,
                    LoadFailure::kNoPermissionOverride},
        LoadFailure{"TooManyOpenFiles", [](const auto&) { return true; }, 4, false, LoadFailure::kFewFreeFiles},
        LoadFailure{"ProfileIsAFolder", [](const auto& f) { return Spoil(f.MyDat(), SpecialFile::Folder); }, 5, false},
        LoadFailure{"ProfileIsAFifo", [](const auto& f) { return Spoil(f.MyDat(), SpecialFile::Fifo); }, 5, false},
        LoadFailure{"ProfileIsASocket", [](const auto& f) { return Spoil(f.MyDat(), SpecialFile::Socket); }, 5, false},
        LoadFailure{"ProfileIsADevice", [](const auto& f) { return Spoil(f.MyDat(), SpecialFile::Device); }, 5, false},
        LoadFailure{"NoNumberPartWay",
                    [](const auto& f) {
                      WriteBytes(f.MyDat(), EightLines("abc"));
                      return true;
                    },
                    106, false},
        LoadFailure{"MissingNameFile", [](const auto& f) { return std::filesystem::remove(f.NameDat()); }, 2, true},
        LoadFailure{"NameFileIsAFifo", [](const auto& f) { return Spoil(f.NameDat(), SpecialFile::Fifo); }, 5, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProfileFiles, MissingNameFileFailsAfterTheProfileLoaded) {
  WriteBytes(folder_.MyDat(), EightLines());
  DataFiles data;
  try {
    LoadData(folder_.ProgramFolder(), data);
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 2);
    EXPECT_STREQ(error.what(), "ﾌｧｲﾙが見つかりません");
  }
  // The error came from the second file, so the record is complete although LoadData threw.
  EXPECT_EQ(data.MyData, Profile("T", {1, 2, 3, 4}, "A", "B", "C"));
}

TEST_F(ProfileFiles, MissingProfileFailsBeforeAnythingIsRead) {
  WriteBytes(folder_.NameDat(), Lines({"Nana"}));
  DataFiles data;
  try {
    LoadData(folder_.ProgramFolder(), data);
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 2);
    EXPECT_STREQ(error.what(), "ﾌｧｲﾙが見つかりません");
  }
  EXPECT_EQ(data.MyData, tmy{});
  // The name file exists here but stays unread, because the missing profile ends the load first.
  EXPECT_EQ(data.NameList[0], "");
}

}  // namespace
}  // namespace powapon::testing
