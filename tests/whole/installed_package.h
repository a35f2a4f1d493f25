#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace powapon::testing {

// The Debian package that tools/check_package.sh built into build-deb/, installed with dpkg for as
// long as this lives and removed again after. Only root may install it, and only while no powapon
// package is installed already, so that the machine is left as it was found; one test at a time.
class InstalledPackage {
 public:
  // Why the package cannot be installed here, or nothing when it can.
  static std::optional<std::string> WhyNot();
  static std::filesystem::path BuiltPackage();

  InstalledPackage();  // throws when dpkg fails
  ~InstalledPackage();
  InstalledPackage(const InstalledPackage&) = delete;
  InstalledPackage& operator=(const InstalledPackage&) = delete;

  // Removes the package now; true when dpkg did.
  bool Remove();
  // The bytes of a file as the package holds it, read from the .deb itself.
  static std::string PackagedFile(const std::string& path);

 private:
  int lock_ = -1;
  bool installed_ = false;
};

// Whether dpkg knows a powapon package as installed.
bool PackageInstalled();

// The unprivileged user the installed program runs as: nobody.
inline constexpr uid_t kUser = 65534;
inline constexpr gid_t kUserGroup = 65534;
// Run in a new process before the program starts (see Process): drops root for that user.
std::function<void()> BecomeUser();

}  // namespace powapon::testing
