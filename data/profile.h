#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "data/profile_location.h"

namespace powapon {

// The profile record, one field per line of the profile "my.dat". Texts are byte strings, kept as read.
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
  // Where the load read the profile and the close writes it.
  ProfileLocation Profile;
  // The close may write the profile: it was read whole, or it was missing (code 2) and the close
  // creates it. A profile that exists but could not be read whole (no read permission, a special
  // file, a malformed value part-way) is left alone rather than overwritten with what MyData holds.
  bool ProfileMayBeWritten = false;
};

// Decides where the profile lives, then reads it and the name list from the "dat" folder under
// programFolder. Throws EInOutError at the first step that fails.
void LoadData(const std::string& programFolder, DataFiles& data);

// Writes the profile where the load decided, if ProfileMayBeWritten allows it. Throws EInOutError
// at the first step that fails; the file on disk is then as it was.
void SaveData(const DataFiles& data);

// The steps of the two, one file each.
void LoadProfile(const std::string& path, tmy& my);
void LoadNameList(const std::string& path, TNameList& names);
void SaveProfile(const std::string& path, const tmy& my);

}  // namespace powapon
