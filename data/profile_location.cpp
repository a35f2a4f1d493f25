#include "data/profile_location.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "data/in_out_error.h"

namespace powapon {
namespace {

constexpr const char* kDatFolder = "/dat/";
constexpr const char* kProfileName = "my.dat";

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The user may make files in folder. A folder that is missing is no reason to look elsewhere: the
// load reports it as it always has.
bool UserMayCreateFilesIn(const std::string& folder) {
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
  return errno != EACCES && errno != EPERM && errno != EROFS;
}

const char* HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  const passwd* user = ::getpwuid(::geteuid());
  return user ? user->pw_dir : nullptr;
}

// Only a file that is not there at all leaves the shipped profile to be read: one that is there but
// cannot be read is reported, and then kept as it is.
bool IsMissing(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace

std::string ProgramProfilePath(const std::string& programFolder) { return programFolder + kDatFolder + kProfileName; }

std::string NameListPath(const std::string& programFolder) { return programFolder + kDatFolder + "name.dat"; }

std::string UserDataFolder() {
  if (const char* xdgDataHome = std::getenv("XDG_DATA_HOME"); IsAbsolute(xdgDataHome)) return xdgDataHome;
  if (const char* home = HomeFolder(); IsAbsolute(home)) return std::string(home) + "/.local/share";
  return "";
}

std::string UserProfilePath() {
  const std::string dataFolder = UserDataFolder();
  return dataFolder.empty() ? "" : dataFolder + "/powapon/" + kProfileName;
}

ProfileLocation LocateProfile(const std::string& programFolder) {
  const std::string shipped = ProgramProfilePath(programFolder);
  if (UserMayCreateFilesIn(programFolder + kDatFolder)) return {ProfileHome::kProgramFolder, shipped, shipped};
  const std::string own = UserProfilePath();
  if (own.empty()) return {ProfileHome::kProgramFolder, shipped, shipped};
  return {ProfileHome::kUserDataFolder, IsMissing(own) ? shipped : own, own};
}

void MakeFoldersAbove(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw SystemInOutError(errno, folder + "/");
  }
}

}  // namespace powapon
