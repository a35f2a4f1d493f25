#include "app/program_folder.h"

#include <gtest/gtest.h>

namespace powapon::testing {
namespace {

struct FolderCase {
  const char* name;
  std::string executable;
  std::string folder;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ProgramFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolderTest, IsTheExecutablesFolderWithItsSlash) {
  EXPECT_EQ(ProgramFolder(GetParam().executable), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFolderTest,
                         ::testing::Values(FolderCase{"Folder", "/home/user/powapon/powapon", "/home/user/powapon/"},
                                           FolderCase{"Root", "/powapon", "/"},
                                           // あ is E3 81 82 in UTF-8: no byte of it is taken for a separator.
                                           FolderCase{"FolderEndingInAJapaneseCharacter", "/home/\xE3\x81\x82/powapon",
                                                      "/home/\xE3\x81\x82/"},
                                           FolderCase{"NoSeparator", "powapon", ""}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Joined with a literal, the path holds a doubled separator, as built.
TEST(ProgramFolderJoin, KeepsTheDoubledSeparator) {
  EXPECT_EQ(ProgramFolder("/opt/toy/powapon") + "/cg/t1.bmp", "/opt/toy//cg/t1.bmp");
}

}  // namespace
}  // namespace powapon::testing
