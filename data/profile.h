#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace powapon {

// The profile record, one field per line of "/dat/my.dat". Texts are byte strings, kept as read.
struct tmy {
  std::string Text1;
  std::int32_t Value1 = 0;
  std::int32_t Value2 = 0;
  std::int32_t Value3 = 0;
  std::int32_t Value4 = 0;
  std::string Text2;
  std::string Text3;
  std::string Text4;
  std::array<std::uint8_t, 513> Cells{};
};

using TNameList = std::array<std::string, 226>;

// What the program holds of its data files from start-up to close.
struct DataFiles {
  tmy MyData;
  TNameList NameList;
};

// Reads the profile, then the name list, from the "dat" folder under programFolder. Throws
// EInOutError at the first step that fails.
void LoadData(const std::string& programFolder, DataFiles& data);

// Writes the profile back. Throws EInOutError at the first step that fails.
void SaveData(const std::string& programFolder, const DataFiles& data);

}  // namespace powapon
