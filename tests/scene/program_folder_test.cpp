#include "scene/program_folder.h"

#include <gtest/gtest.h>

namespace powapon {
namespace {

struct FolderCase {
  const char* name;
  std::string path;
  std::string separators;
  PathEncoding encoding;
  std::string folder;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ProgramFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolderTest, CutsAfterTheLastSeparator) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(CutAfterLastSeparator(c.path, c.separators, c.encoding), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFolderTest,
    ::testing::Values(
        FolderCase{"WindowsFolder", "C:\\Toy\\Prog.exe", "\\:", PathEncoding::CodePage932, "C:\\Toy\\"},
        FolderCase{"WindowsDriveRoot", "D:\\Prog.exe", "\\:", PathEncoding::CodePage932, "D:\\"},
        // 表 is 0x95 0x5C in code page 932: its second byte is no separator.
        FolderCase{"DoubleByteTrailIsNoSeparator", "C:\\Toy\\\x95\x5Cprog.exe", "\\:", PathEncoding::CodePage932,
                   "C:\\Toy\\"},
        FolderCase{"DriveColonAlone", "C:Prog.exe", "\\:", PathEncoding::CodePage932, "C:"},
        FolderCase{"NoSeparator", "Prog.exe", "\\:", PathEncoding::CodePage932, ""},
        FolderCase{"LinuxFolder", "/opt/powapon/powapon", "/", PathEncoding::Utf8, "/opt/powapon/"},
        // あ is E3 81 82 in UTF-8; read as code page 932, 0x82 would swallow the "/" after it.
        FolderCase{"Utf8FolderEndingInALeadByteValue", "/home/\xE3\x81\x82/powapon", "/", PathEncoding::Utf8,
                   "/home/\xE3\x81\x82/"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(ProgramFolder, IsTheExecutablesFolderWithItsSlash) {
  EXPECT_EQ(ProgramFolder("/home/user/powapon/powapon"), "/home/user/powapon/");
  EXPECT_EQ(ProgramFolder("/powapon"), "/");
  // Joined with a literal, the path holds a doubled separator, as built.
  EXPECT_EQ(ProgramFolder("/opt/toy/powapon") + "/cg/t1.bmp", "/opt/toy//cg/t1.bmp");
}

}  // namespace
}  // namespace powapon
