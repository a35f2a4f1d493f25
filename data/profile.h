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

  bool operator==(const tmy&) const = default;
};

using TNameList = std::array<std::string, 226>;

// What the program holds of its data files from start-up to close.
struct DataFiles {
  tmy MyData;
  TNameList NameList;
  // The profile was opened but stopped loading part-way (a malformed value): MyData holds only
  // part of it, so the close leaves the file alone rather than overwrite it with the part.
  bool ProfileStoppedPartWay = false;
};

// Reads the profile, then the name list, from the "dat" folder under programFolder. Throws
// EInOutError at the first step that fails.
void LoadData(const std::string& programFolder, DataFiles& data);

// Writes the profile back, unless it stopped loading part-way. Throws EInOutError at the first
// step that fails; the file on disk is then as it was.
void SaveData(const std::string& programFolder, const DataFiles& data);

// The steps of the two, one file each.
void LoadProfile(const std::string& path, tmy& my, bool& stoppedPartWay);
void LoadNameList(const std::string& path, TNameList& names);
void SaveProfile(const std::string& path, const tmy& my);

}  // namespace powapon
