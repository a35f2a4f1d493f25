#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace powapon::testing {

// A user bound by the permission bits. Root may write anywhere, so where the tests run as root the
// cases that need an ordinary user run as "nobody"; otherwise they run as the user running them.
class OrdinaryUser {
 public:
  // Empty where the tests run as root and there is no "nobody" to become.
  static std::optional<OrdinaryUser> Find() {
    if (::geteuid() != 0) return OrdinaryUser(::geteuid(), ::getegid(), false);
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return std::nullopt;
    return OrdinaryUser(nobody->pw_uid, nobody->pw_gid, true);
  }

  // Root runs these tests and so may give files to another user.
  bool IsNotTheTester() const { return switches_; }

  // Makes path the user's, where the tests run as root; a user's own files are theirs already.
  void Own(const std::filesystem::path& path) const {
    if (switches_) (void)::lchown(path.c_str(), uid_, gid_);
  }

  // Runs body in a child process as the user and returns its exit status: kCannotSwitch when the
  // child could not become the user, 1000 when it did not exit.
  static constexpr int kCannotSwitch = 250;
  int Run(const std::function<int()>& body) const {
    const pid_t child = ::fork();
    if (child == 0) {
      if (switches_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
        ::_exit(kCannotSwitch);
      ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
  }

 private:
  OrdinaryUser(uid_t uid, gid_t gid, bool switches) : uid_(uid), gid_(gid), switches_(switches) {}

  uid_t uid_;
  gid_t gid_;
  bool switches_;
};

}  // namespace powapon::testing
