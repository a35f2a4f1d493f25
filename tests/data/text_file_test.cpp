/*
 * Checks how text lines and integers are read and written, and which error codes and messages
 * failures turn into. Sources and sinks in memory, some handing out one byte at a time or failing
 * on purpose, take the place of files on disk. A reader or writer shares an InOutResult with its
 * caller: a failing step leaves its error pending there, and Check raises it as an EInOutError and
 * clears it. The tests therefore call Check at the point where a failure should surface. The last
 * tests cover the step from code to message and from errno to code.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "data/in_out_error.h"
#include "data/text_reader.h"
#include "data/text_writer.h"
#include "data_test_support.h"
#include "support/memory_streams.h"

namespace powapon::testing {
namespace {

// A decimal is bounded by its magnitude, 2147483647 on either side of zero, while hex after a
// dollar sign is taken as a 32-bit pattern: $FFFFFFFF gives -1. Leading zeros do not count towards
// the width, and one odd character makes the whole text no number, with no partial value.
TEST(ParseInteger, TakesDecimalAndDollarHexWithinSigned32Bits) {
  struct Case {
    const char* number;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"+12", 12},
      {"-12", -12},
      {"-0", 0},
      {"0007", 7},
      {"2147483647", INT32_MAX},
      {"-2147483647", -INT32_MAX},
      {"-2147483648", std::nullopt},  // one past the magnitude limit, though it would fit
      {"2147483648", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$1F", 31},
      {"$1f", 31},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$000000000000007FFFFFFF", INT32_MAX},
      {"$100000000", std::nullopt},
      {"$", std::nullopt},
      {"$G", std::nullopt},
      {"-$1F", std::nullopt},
      {"0x1F", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.number), c.value) << '"' << c.number << '"';
}

// Hands out its bytes one at a time, so that every line end falls on a refill.
class OneByteSource final : public ByteSource {
 public:
  explicit OneByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::span<char> into) override {
    // A return of 0 means the end of the source; an empty target also gets 0 and uses up no byte.
    if (next_ == bytes_.size() || into.empty()) return 0;
    into[0] = bytes_[next_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

struct ReadSteps {
  std::vector<std::string> texts;
  std::vector<std::int32_t> integers;
};

// Reads a text, an integer, a text and an integer, skipping the rest of the line after each.
ReadSteps ReadTextIntegerTextInteger(ByteSource& source) {
  InOutResult result;
  TextReader in(source, result);
  ReadSteps steps;
  for (int i = 0; i < 2; ++i) {
    std::string text;
    // No case expects -99, so a 0 in the results shows that the reader stored it at the end of the
    // file instead of leaving the variable alone.
    std::int32_t value = -99;
    in.ReadText(text);
    in.SkipLine();
    in.ReadInteger(value);
    in.SkipLine();
    in.Check();
    steps.texts.push_back(text);
    steps.integers.push_back(value);
  }
  return steps;
}

// An LF belongs to the line end only directly after a CR, and an integer skips blanks, control
// bytes and empty lines before it. The 32-byte case shows the cut: of 31 zeros followed by 15,
// only the zeros and the 1 are taken, which gives 1, and SkipLine drops the 5.
TEST(TextReader, ReadsLinesByTheRunTimeLibraryRules) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> texts;
    std::vector<std::int32_t> integers;
  };
  const Case cases[] = {
      {"CR LF lines", "ab\r\n1\r\ncd\r\n2\r\n", {"ab", "cd"}, {1, 2}},
      {"CR alone ends a line", "ab\r1\rcd\r2\r", {"ab", "cd"}, {1, 2}},
      {"LF alone is part of the text", "a\nb\r\n1\r\nc\n\r\n2", {"a\nb", "c\n"}, {1, 2}},
      {"only one LF after a CR is skipped", "ab\r\n1\r\n\ncd\r\n2", {"ab", "\ncd"}, {1, 2}},
      {"blanks kept in texts", " a b \r\n1\r\n\t\r\n2", {" a b ", "\t"}, {1, 2}},
      {"integer skips blank lines and control bytes", "t\r\n\r\n \t\x01\x1F 7 x\r\nu\r\n8", {"t", "u"}, {7, 8}},
      {"end of file reads empty and 0", "ab\r\n", {"ab", ""}, {0, 0}},
      {"1A hex ends the file in a text",
       "a\x1A"
       "b\r\n1\r\ncd\r\n2\r\n",
       {"a", ""},
       {0, 0}},
      {"1A hex ends the file before an integer",
       "ab\r\n\x1A"
       "1\r\ncd\r\n2\r\n",
       {"ab", ""},
       {0, 0}},
      {"1A hex ends a number",
       "ab\r\n12\x1A"
       "3\r\ncd\r\n2\r\n",
       {"ab", ""},
       {12, 0}},
      {"only the first 32 bytes of a number", "ab\r\n" + std::string(31, '0') + "15\r\ncd\r\n2", {"ab", "cd"}, {1, 2}},
      {"the rest of a number's line is skipped", "ab\r\n+12 word\r\ncd\r\n$1F junk", {"ab", "cd"}, {12, 31}},
  };
  for (const Case& c : cases) {
    MemorySource whole(c.bytes);
    const ReadSteps steps = ReadTextIntegerTextInteger(whole);
    EXPECT_EQ(steps.texts, c.texts) << c.name;
    EXPECT_EQ(steps.integers, c.integers) << c.name;
    // The same bytes must give the same result when CR and LF, or the digits of a number, arrive
    // in separate reads.
    OneByteSource oneByOne(c.bytes);
    const ReadSteps split = ReadTextIntegerTextInteger(oneByOne);
    EXPECT_EQ(split.texts, c.texts) << c.name << ", one byte per read";
    EXPECT_EQ(split.integers, c.integers) << c.name << ", one byte per read";
  }
}

// Text that is no number leaves the variable untouched and raises nothing by itself; SkipLine may
// still be called before the check.
TEST(TextReader, NoNumberFailsWith106AtTheCheck) {
  MemorySource source("abc\r\n7\r\n");
  InOutResult result;
  TextReader in(source, result);
  std::int32_t value = -1;
  in.ReadInteger(value);
  in.SkipLine();
  EXPECT_EQ(value, -1);
  try {
    in.Check();
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 106);
    EXPECT_STREQ(error.what(), "入力値が数値ではありません");
  }
  // The check cleared the error.
  EXPECT_NO_THROW(in.Check());
}

// A source whose second read fails, as a disk that goes bad part-way.
class FailingSource final : public ByteSource {
 public:
  std::size_t Read(std::span<char> into) override {
    // The counter rises with each call, so the first read delivers its two bytes and later ones
    // throw.
    if (reads_++ > 0) throw EInOutError(EIO, "I/O ｴﾗｰ (5)");
    return MemorySource("ab").Read(into);
  }

 private:
  int reads_ = 0;
};

// The first read holds no line end, so ReadText has to ask for more and meets the failure. The
// exception is kept in the result instead of leaving ReadText, and ReadInteger then returns
// without touching its value.
TEST(TextReader, AFailedReadIsPendingUntilTheCheckAndLaterStepsDoNothing) {
  FailingSource source;
  InOutResult result;
  TextReader in(source, result);
  std::string text = "old";
  in.ReadText(text);
  std::int32_t value = 42;
  in.ReadInteger(value);
  EXPECT_EQ(value, 42);
  EXPECT_THROW(in.Check(), EInOutError);
}

// Texts go out byte for byte: an LF inside one stays a bare LF, and a 5C byte is not treated as a
// backslash. INT32_MIN goes out as $80000000, which ParseInteger takes, while it refuses
// -2147483648.
TEST(TextWriter, WritesTextsAndDecimalIntegersEachEndedByCrLf) {
  MemorySink sink;
  InOutResult result;
  TextWriter out(sink, result);
  const std::string shiftJis = "\x83\x5C\x95\x5C";  // two characters whose second byte is 5C hex
  out.WriteText(" a\nb ");
  out.WriteLineEnd();
  out.WriteText(shiftJis);
  out.WriteLineEnd();
  for (const std::int32_t value : {0, 7, -7, INT32_MAX, -INT32_MAX}) {
    out.WriteInteger(value);
    out.WriteLineEnd();
  }
  // The one value whose decimal form would not read back.
  out.WriteInteger(INT32_MIN);
  out.WriteLineEnd();
  // The few bytes written so far fit the buffer, so they must be flushed before the sink can be
  // compared.
  out.Flush();
  out.Check();
  EXPECT_EQ(sink.Bytes(), Lines({" a\nb ", shiftJis, "0", "7", "-7", "2147483647", "-2147483647", "$80000000"}));
}

// A disk that fills up after a few bytes.
class FullDisk final : public ByteSink {
 public:
  void Write(std::span<const char>) override { throw EInOutError(101); }
};

// Each line takes 1002 bytes with its CR LF. Four lines make 4008 and fit; a fifth would make
// 5010, so the writer flushes and meets the full disk. The throw skips the increment, which leaves
// steps at 4.
TEST(TextWriter, AFailedWriteIsRaisedByTheCheckOfTheStepThatFlushed) {
  FullDisk sink;
  InOutResult result;
  TextWriter out(sink, result);
  const std::string line(1000, 'x');
  int steps = 0;
  try {
    for (; steps < 100; ++steps) {
      out.WriteText(line);
      out.WriteLineEnd();
      out.Check();
    }
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 101);
    EXPECT_STREQ(error.what(), "ﾃﾞｨｽｸがいっぱいです");
  }
  EXPECT_EQ(steps, 4) << "the fifth line overflows the 4096-byte buffer";
}

TEST(InOutErrorMessage, ByTheTableElseTheNumber) {
  const std::pair<int, const char*> cases[] = {
      {2, "ﾌｧｲﾙが見つかりません"},
      {3, "不正なﾌｧｲﾙ名です"},
      {4, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"},
      {5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
      {100, "ﾌｧｲﾙの末尾以降を読み込みました"},
      {101, "ﾃﾞｨｽｸがいっぱいです"},
      {106, "入力値が数値ではありません"},
      {32, "I/O ｴﾗｰ (32)"},
      {1, "I/O ｴﾗｰ (1)"},
  };
  for (const auto& [code, message] : cases) {
    EXPECT_EQ(InOutErrorMessage(code), message) << code;
    EXPECT_STREQ(EInOutError(code).what(), message) << code;
  }
}

// The path decides what ENOENT means: where the folder exists the file is missing, code 2, and
// where it does not the code is 3. A code without a message of its own is shown by its mapped
// number, so EFBIG reads as 223 and not as its errno.
TEST(SystemInOutError, MapsOperatingSystemErrorsOntoTheWindowsCodesOfTheSameMeaning) {
  ProgramFolderFixture folder;
  const std::string inFolder = folder.Dat() + "/missing.dat";
  const std::string inMissingFolder = folder.Root() + "/nothing/missing.dat";
  struct Case {
    int error;
    std::string path;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {ENOENT, inFolder, 2, "ﾌｧｲﾙが見つかりません"},
      {ENOENT, inMissingFolder, 3, "不正なﾌｧｲﾙ名です"},
      {ENOTDIR, inFolder, 3, "不正なﾌｧｲﾙ名です"},
      {EMFILE, inFolder, 4, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"},
      {ENFILE, inFolder, 4, "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます"},
      {EACCES, inFolder, 5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
      {EPERM, inFolder, 5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
      {EISDIR, inFolder, 5, "ﾌｧｲﾙへのｱｸｾｽが拒否されました"},
      {ENOSPC, inFolder, 101, "ﾃﾞｨｽｸがいっぱいです"},
      {EDQUOT, inFolder, 101, "ﾃﾞｨｽｸがいっぱいです"},
      {EIO, inFolder, 1117, "I/O ｴﾗｰ (1117)"},
      {ENAMETOOLONG, inFolder, 206, "I/O ｴﾗｰ (206)"},
      {ELOOP, inFolder, 1921, "I/O ｴﾗｰ (1921)"},
      {EROFS, inFolder, 19, "I/O ｴﾗｰ (19)"},
      {EFBIG, inFolder, 223, "I/O ｴﾗｰ (223)"},
      {EOVERFLOW, inFolder, 31, "I/O ｴﾗｰ (31)"},
  };
  for (const Case& c : cases) {
    const EInOutError error = SystemInOutError(c.error, c.path);
    EXPECT_EQ(error.ErrorCode, c.code) << c.error << " " << c.path;
    EXPECT_EQ(std::string(error.what()), c.message) << c.error << " " << c.path;
  }
}

// Linux's numbers 3 to 5 are "no such process", an interrupted call and an I/O error: shown as they
// are, they would read as a missing folder, too many open files and access denied.
TEST(SystemInOutError, NoOtherFailureIsShownWithTheMessageOfATableCode) {
  // For each of these codes, the errno values that may produce it. ENOENT stands under both 2 and
  // 3 because the folder decides between them.
  const std::map<int, std::set<int>> named = {
      {2, {ENOENT}},           {3, {ENOENT, ENOTDIR}}, {4, {EMFILE, ENFILE}}, {5, {EACCES, EPERM, EISDIR, ENXIO}},
      {101, {ENOSPC, EDQUOT}},
  };
  const std::string path = std::filesystem::temp_directory_path().string() + "/x";
  // Sweeps the numbers 1 to 255 instead of a list of known errors, so a value passed through
  // unmapped fails as soon as it equals a table code.
  for (int error = 1; error < 256; ++error) {
    const int code = SystemErrorCode(error, path);
    if (named.contains(code)) {
      EXPECT_TRUE(named.at(code).contains(error)) << "errno " << error << " shown as code " << code;
    }
    // Codes 100 and 106 describe the content read, its end or text that is no number, so no
    // operating system error may turn into them.
    EXPECT_NE(code, 100) << error;
    EXPECT_NE(code, 106) << error;
  }
}

}  // namespace
}  // namespace powapon::testing
