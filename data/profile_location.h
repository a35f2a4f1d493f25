#pragma once

#include <string>

namespace powapon {

// Where the profile is kept. A copy of the program whose "dat" folder the user may write keeps it
// there, as ever. An installed copy, whose folder the user may not write, keeps each user's profile
// in their own data folder: the load reads it there once it exists and the shipped profile until
// then, and the close always writes the user's own file. The shipped file is never written.
enum class ProfileHome { kProgramFolder, kUserDataFolder };

struct ProfileLocation {
  ProfileHome home = ProfileHome::kProgramFolder;
  std::string readFrom;  // the file the load reads
  std::string writeTo;   // the file the close writes; empty until the load has decided
};

// The profile in the program's "dat" folder: the shipped one, and the one a writable copy keeps.
std::string ProgramProfilePath(const std::string& programFolder);
// The name list, always read from the program's "dat" folder.
std::string NameListPath(const std::string& programFolder);

// The user's data folder: XDG_DATA_HOME, or "~/.local/share" where XDG_DATA_HOME is unset, empty or
// not absolute (such a value is ignored). "" when the home folder is not absolute either.
std::string UserDataFolder();
// The user's own profile, "powapon/my.dat" in their data folder; "" where they have none.
std::string UserProfilePath();

// Decides, once, from the program folder's permissions and the environment.
ProfileLocation LocateProfile(const std::string& programFolder);

// Makes every missing folder above path, each for the user alone (mode 0700). Throws EInOutError
// with the code of the step that failed.
void MakeFoldersAbove(const std::string& path);

}  // namespace powapon
