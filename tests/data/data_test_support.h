#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "data/profile.h"
#include "support/read_bytes.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// A program folder of the test's own with an empty "dat" folder, removed afterwards.
class ProgramFolderFixture {
 public:
  ProgramFolderFixture() : folder_("powapon-data-") { std::filesystem::create_directory(Dat()); }

  // As the program holds it: ending with "/", so that "/dat/my.dat" doubles the separator.
  std::string ProgramFolder() const { return folder_.ProgramFolder(); }
  std::string Root() const { return folder_.Path().string(); }
  std::string Dat() const { return Root() + "/dat"; }
  std::string MyDat() const { return Root() + "/dat/my.dat"; }
  std::string NameDat() const { return Root() + "/dat/name.dat"; }

 private:
  TempFolder folder_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// How many files this process has open.
inline int OpenFileCount() {
  int count = 0;
  // The listing's own descriptor is counted too, so only the difference between two calls means
  // anything.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Lines joined, each ended by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

inline tmy Profile(std::string text1, std::array<std::int32_t, 4> values, std::string text2, std::string text3,
                   std::string text4, std::map<int, std::uint8_t> cells = {}) {
  tmy my;
  my.Text1 = std::move(text1);
  my.Value1 = values[0];
  my.Value2 = values[1];
  my.Value3 = values[2];
  my.Value4 = values[3];
  my.Text2 = std::move(text2);
  my.Text3 = std::move(text3);
  my.Text4 = std::move(text4);
  for (const auto& [index, value] : cells) my.Cells[std::size_t(index)] = value;
  return my;
}

// The 521 lines the program writes for a record.
inline std::string ProfileFile(const tmy& my) {
  // INT32_MIN takes the hexadecimal form because the load refuses -2147483648 with error 106 but
  // reads $80000000.
  const auto number = [](std::int32_t v) { return v == INT32_MIN ? std::string("$80000000") : std::to_string(v); };
  std::string bytes = Lines({my.Text1, number(my.Value1), number(my.Value2), number(my.Value3), number(my.Value4),
                             my.Text2, my.Text3, my.Text4});
  // The eight lines above and 513 cells make the 521; to_string widens the byte to int, so 65 is
  // written as the digits 65 and not as a letter.
  for (const std::uint8_t cell : my.Cells) bytes += std::to_string(cell) + "\r\n";
  return bytes;
}

}  // namespace powapon::testing
