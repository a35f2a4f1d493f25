/*
 * Drives dpkg to install the built package for an object's lifetime and remove it afterwards. The
 * constructor takes a file lock, then installs; the destructor removes, then lets go of the lock.
 * A flag shared with the removal method keeps a package from being removed twice.
 */
#include "installed_package.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

#include "support/eventually.h"
#include "support/process.h"

namespace powapon::testing {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kLock = "/run/lock/powapon-installed-package-test.lock";

fs::path InstalledPackage::BuiltPackage() {
  std::error_code ignored;
  // With the error code, a missing folder gives an empty loop and so an empty path, not an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(POWAPON_PACKAGE_DIR, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("powapon_") && name.ends_with(".deb")) return entry.path();
  }
  return {};
}

bool PackageInstalled() {
  // A removed package whose configuration files remain reports "config-files", which does not
  // count as installed.
  return RunCommand({"dpkg-query", "-W", "-f=${db:Status-Status}", "powapon"}).value_or("") == "installed";
}

std::optional<std::string> InstalledPackage::WhyNot() {
  if (::geteuid() != 0) return "only root may install the package";
  if (BuiltPackage().empty())
    return std::string("no package built in ") + POWAPON_PACKAGE_DIR + " (tools/check_package.sh)";
  if (PackageInstalled()) return "a powapon package is installed already; it is left alone";
  return std::nullopt;
}

InstalledPackage::InstalledPackage() {
  // Two runs of the test at once would install and remove the same package under each other: one
  // waits for the other, but not for ever.
  lock_ = ::open(kLock, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ >= 0 && !Eventually([&] { return ::flock(lock_, LOCK_EX | LOCK_NB) == 0; }, 10min, 200ms)) {
    ::close(lock_);
    throw std::runtime_error(std::string("another run of the test held ") + kLock + " for 10 minutes");
  }
  // Set before dpkg runs, since Remove() does nothing while this is false.
  installed_ = true;
  if (!RunCommand({"dpkg", "-i", BuiltPackage().string()}, {{"DEBIAN_FRONTEND", "noninteractive"}}, 300s)) {
    // What dpkg unpacked before it failed goes again.
    Remove();
    // The destructor does not run when the constructor throws, so the lock is closed here.
    if (lock_ >= 0) ::close(lock_);
    throw std::runtime_error("dpkg -i " + BuiltPackage().string() + " failed");
  }
}

InstalledPackage::~InstalledPackage() {
  // Removal comes before the unlock, or a waiting run could install in the middle of it.
  Remove();
  if (lock_ >= 0) ::close(lock_);
}

bool InstalledPackage::Remove() {
  if (!installed_) return true;
  installed_ = false;
  return RunCommand({"dpkg", "-r", "powapon"}, {{"DEBIAN_FRONTEND", "noninteractive"}}, 300s).has_value();
}

std::string InstalledPackage::PackagedFile(const std::string& path) {
  const auto contents = RunCommand(
      {"sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -xOf - \"$1\"", BuiltPackage().string(), "." + path});
  if (!contents) throw std::runtime_error("the package holds no " + path);
  return *contents;
}

std::function<void()> BecomeUser() {
  // Only calls that are safe between fork and exec.
  return [] {
    // The user id goes last: without root, the two group calls would fail.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0) ::_exit(125);
  };
}

}  // namespace powapon::testing
