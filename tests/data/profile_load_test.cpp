#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "data/in_out_error.h"
#include "data/profile.h"
#include "data_test_support.h"

namespace powapon {
namespace {

using test::Lines;
using test::Profile;
using test::ProfileFile;

std::string EightLines(const std::string& value1 = "1") { return Lines({"T", value1, "2", "3", "4", "A", "B", "C"}); }

// A whole profile whose cells hold 0, 1, 2, ... 255, 0, 1, ...
tmy CountingProfile() {
  tmy my = Profile("T", {1, 2, 3, 4}, "A", "B", "C");
  for (std::size_t i = 0; i < my.Cells.size(); ++i) my.Cells[i] = std::uint8_t(i);
  return my;
}

class ProfileFiles : public ::testing::Test {
 protected:
  // Loads the profile with a one-name name file beside it.
  DataFiles Load(const std::string& profileBytes) {
    test::WriteBytes(folder_.MyDat(), profileBytes);
    test::WriteBytes(folder_.NameDat(), Lines({"Nana"}));
    DataFiles data;
    LoadData(folder_.ProgramFolder(), data);
    return data;
  }

  test::ProgramFolderFixture folder_;
};

TEST_F(ProfileFiles, LoadAndWriteBackEveryShapeOfFile) {
  struct Case {
    const char* name;
    std::string file;
    tmy loaded;
  };
  const std::string maxHex = "$" + std::string(23, '0') + "7FFFFFFF";  // 32 bytes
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
      {"1A hex in the middle ends the file", Lines({"T", "5", "\x1A" "6", "7"}), Profile("T", {5, 0, 0, 0}, "", "", "")},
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
    EXPECT_FALSE(data.ProfileStoppedPartWay);
    SaveData(folder_.ProgramFolder(), data);
    EXPECT_EQ(test::ReadBytes(folder_.MyDat()), ProfileFile(c.loaded)) << "written back in full, 521 lines";
  }
}

TEST_F(ProfileFiles, NoNumberStopsTheLoadClosesTheFileAndKeepsTheFileAtClose) {
  struct Case {
    const char* name;
    std::string file;
  };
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
    test::WriteBytes(folder_.MyDat(), c.file);
    test::WriteBytes(folder_.NameDat(), Lines({"Nana"}));
    DataFiles data;
    data.NameList[0] = "unread";
    const int openFiles = test::OpenFileCount();
    try {
      LoadData(folder_.ProgramFolder(), data);
      FAIL() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, 106);
      EXPECT_STREQ(error.what(), "入力値が数値ではありません");
    }
    EXPECT_EQ(test::OpenFileCount(), openFiles) << "the profile file is closed";
    EXPECT_EQ(data.MyData.Text1, "T") << "what was read before stays";
    EXPECT_EQ(data.NameList[0], "unread") << "the name file is not read";
    EXPECT_TRUE(data.ProfileStoppedPartWay);

    SaveData(folder_.ProgramFolder(), data);
    EXPECT_EQ(test::ReadBytes(folder_.MyDat()), c.file) << "the partial record does not overwrite the file";
  }
}

TEST_F(ProfileFiles, NoNumberInTheCellsKeepsTheCellsReadBefore) {
  test::WriteBytes(folder_.MyDat(), EightLines() + Lines({"7", "8", "abc", "9"}));
  DataFiles data;
  EXPECT_THROW(LoadData(folder_.ProgramFolder(), data), EInOutError);
  EXPECT_EQ(data.MyData, Profile("T", {1, 2, 3, 4}, "A", "B", "C", {{0, 7}, {1, 8}}));
}

TEST_F(ProfileFiles, NameFileShortOrLong) {
  struct Case {
    const char* name;
    int lines;
    int namesFilled;
  };
  for (const Case& c : {Case{"short: the missing names empty", 3, 3}, Case{"long: lines after 226 ignored", 230, 226}}) {
    SCOPED_TRACE(c.name);
    std::string names;
    for (int i = 0; i < c.lines; ++i) names += "name" + std::to_string(i) + "\r\n";
    test::WriteBytes(folder_.MyDat(), EightLines());
    test::WriteBytes(folder_.NameDat(), names);
    DataFiles data;
    LoadData(folder_.ProgramFolder(), data);
    for (int i = 0; i < 226; ++i) {
      EXPECT_EQ(data.NameList[std::size_t(i)], i < c.namesFilled ? "name" + std::to_string(i) : "") << i;
    }
  }
}

TEST_F(ProfileFiles, MissingNameFileFailsAfterTheProfileLoaded) {
  test::WriteBytes(folder_.MyDat(), EightLines());
  DataFiles data;
  try {
    LoadData(folder_.ProgramFolder(), data);
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 2);
    EXPECT_STREQ(error.what(), "ﾌｧｲﾙが見つかりません");
  }
  EXPECT_EQ(data.MyData, Profile("T", {1, 2, 3, 4}, "A", "B", "C"));
  EXPECT_FALSE(data.ProfileStoppedPartWay);
  SaveData(folder_.ProgramFolder(), data);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), ProfileFile(data.MyData));
}

TEST_F(ProfileFiles, MissingProfileFailsBeforeAnythingIsReadAndTheCloseCreatesIt) {
  test::WriteBytes(folder_.NameDat(), Lines({"Nana"}));
  DataFiles data;
  try {
    LoadData(folder_.ProgramFolder(), data);
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 2);
    EXPECT_STREQ(error.what(), "ﾌｧｲﾙが見つかりません");
  }
  EXPECT_EQ(data.MyData, tmy{});
  EXPECT_EQ(data.NameList[0], "");
  SaveData(folder_.ProgramFolder(), data);
  EXPECT_EQ(test::ReadBytes(folder_.MyDat()), ProfileFile(tmy{}));
}

TEST_F(ProfileFiles, MissingDatFolderIsCode3ForLoadAndSave) {
  std::filesystem::remove_all(folder_.Dat());
  DataFiles data;
  for (const auto& step : {std::function<void()>([&] { LoadData(folder_.ProgramFolder(), data); }),
                           std::function<void()>([&] { SaveData(folder_.ProgramFolder(), data); })}) {
    try {
      step();
      FAIL() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, 3);
      EXPECT_STREQ(error.what(), "不正なﾌｧｲﾙ名です");
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Dat()));
}

TEST_F(ProfileFiles, AFolderInPlaceOfTheProfileIsDenied) {
  std::filesystem::create_directory(folder_.MyDat());
  DataFiles data;
  for (const auto& step : {std::function<void()>([&] { LoadData(folder_.ProgramFolder(), data); }),
                           std::function<void()>([&] { SaveData(folder_.ProgramFolder(), data); })}) {
    try {
      step();
      FAIL() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, 5);
    }
  }
}

}  // namespace
}  // namespace powapon
