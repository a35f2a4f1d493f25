#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace powapon::test {

// A tune for the tests at 120 beats per minute: one square-wave note of `key` from the start for
// noteSeconds, then nothing until the tune ends at tuneSeconds. Its onsets show where each round
// of the tune begins.
std::vector<unsigned char> BeepTune(int key, double noteSeconds, double tuneSeconds);

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// A fresh program folder of its own under the temporary folder, with a "dat" folder inside;
// removed at the end of the test.
class ProgramFolderForTest {
 public:
  ProgramFolderForTest();
  ~ProgramFolderForTest();
  ProgramFolderForTest(const ProgramFolderForTest&) = delete;
  ProgramFolderForTest& operator=(const ProgramFolderForTest&) = delete;

  // The folder with its trailing "/", as the program names it.
  std::string Name() const { return root_.string() + "/"; }
  std::filesystem::path Dat() const { return root_ / "dat"; }
  void AddTune(const std::string& name, const std::vector<unsigned char>& bytes) const { WriteFile(Dat() / name, bytes); }

 private:
  std::filesystem::path root_;
};

}  // namespace powapon::test
