#include "data/replacing_output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <string_view>
#include <utility>

namespace powapon {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that a symbolic link at path names, through any chain of links, also where that file
// does not exist yet: it is the one replaced or created. A link's relative target is taken from the
// link's own folder. Links in a loop are left to the open, which reports them.
std::string FollowSymbolicLinks(std::string path) {
  constexpr int kMostLinks = 40;  // as many as the system itself follows
  for (int link = 0; link < kMostLinks; ++link) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || std::size_t(length) == sizeof target) return path;
    const std::string_view named(target, std::size_t(length));
    path = named.starts_with('/') ? std::string(named) : FolderOf(path) + std::string(named);
  }
  return path;
}

// 0 when the user may write the file, else the reason. Root may write anything, but a file without
// any write bit is meant to be read-only and is treated as such for root too.
int WriteDenial(const std::string& path, const struct stat& info) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if (::geteuid() == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return 0;
}

// The new file's name: TemporaryPrefix, six characters that mkostemps makes unique, then ".tmp".
constexpr std::string_view kUniquePart = "XXXXXX";
constexpr std::string_view kTemporaryEnd = ".tmp";

// The user's umask, read from the process's status without changing it (setting it to read it
// would change it for every thread meanwhile). 022 where the system does not say.
mode_t UserFileMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("Umask:")) continue;
    const std::size_t digits = line.find_first_not_of(" \t", 6);
    mode_t mask = 0;
    if (digits == std::string::npos) break;
    if (std::from_chars(line.data() + digits, line.data() + line.size(), mask, 8).ec == std::errc()) return mask & 0777;
  }
  return 022;
}

// The permissions a file created here gets by default: all but those the user's umask takes away.
mode_t DefaultFileMode() { return 0666 & ~UserFileMask(); }

// A folder with the sticky bit lets only a file's owner (or the folder's) replace or remove it,
// whoever may write the file.
bool OnlyTheOwnerMayReplace(const std::string& folder, const struct stat& file) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_ISVTX) == 0) return false;
  const uid_t user = ::geteuid();
  return user != 0 && file.st_uid != user && info.st_uid != user;
}

void SyncFolder(const std::string& folder) {
  const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The rename is done either way; a folder that cannot be synced is no failure of the save.
  if (dir.IsOpen()) ::fsync(dir.Get());
}

// Removes the new files of earlier saves that were killed before their rename: the names made by
// TemporaryPrefix, a unique part and ".tmp".
void RemoveLeftovers(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + kUniquePart.size() + kTemporaryEnd.size() && name.starts_with(prefix) &&
        name.ends_with(kTemporaryEnd)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

}  // namespace

ReplacingOutputFile::~ReplacingOutputFile() {
  file_.Reset();
  Discard();
}

std::string ReplacingOutputFile::TemporaryPrefix() const { return "." + NameOf(target_) + "."; }

void ReplacingOutputFile::Discard() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void ReplacingOutputFile::Open(const std::string& path, InOutResult& result) {
  target_ = FollowSymbolicLinks(path);
  folder_ = FolderOf(target_);
  struct stat old {};
  if (::stat(target_.c_str(), &old) != 0) {
    // A missing file is created; a missing folder is reported by the error itself.
    const int error = errno;
    if (error != ENOENT || ::access(folder_.c_str(), F_OK) != 0) {
      result.Fail(SystemInOutError(error, target_));
      return;
    }
    CreateNewFile(false, result);
    return;
  }
  if (S_ISDIR(old.st_mode)) {
    result.Fail(SystemInOutError(EISDIR, target_));
    return;
  }
  // A FIFO, socket or device is no profile: writing to it could wait for ever.
  if (!S_ISREG(old.st_mode)) {
    result.Fail(NotAFileError());
    return;
  }
  if (const int denial = WriteDenial(target_, old); denial != 0) {
    result.Fail(SystemInOutError(denial, target_));
    return;
  }
  if (OnlyTheOwnerMayReplace(folder_, old)) {
    // The rename would be refused, but the file itself may be written.
    OpenInPlace(result);
    return;
  }
  CreateNewFile(true, result);
  if (!file_.IsOpen() || temporary_.empty()) return;
  // The new file takes the old one's owner, where we may give it (only root may give a file away),
  // and its permissions.
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) (void)::fchown(file_.Get(), old.st_uid, old.st_gid);
  if (::fchmod(file_.Get(), old.st_mode & 07777) != 0) result.Fail(SystemInOutError(errno, target_));
}

void ReplacingOutputFile::CreateNewFile(bool replacing, InOutResult& result) {
  std::string name = folder_ + TemporaryPrefix() + std::string(kUniquePart) + std::string(kTemporaryEnd);
  FileDescriptor file(::mkostemps(name.data(), int(kTemporaryEnd.size()), O_CLOEXEC));
  if (!file.IsOpen()) {
    if (replacing && (errno == EACCES || errno == EPERM)) {
      // The folder takes no new file, but the file itself may be written: rewrite it in place,
      // as the user may expect of a file they are allowed to write.
      OpenInPlace(result);
      return;
    }
    result.Fail(SystemInOutError(errno, target_));
    return;
  }
  file_ = std::move(file);
  temporary_ = name;
  // mkostemps makes the file for its owner alone; a new profile gets the permissions any new file
  // gets, and one that replaces a profile gets the old one's (Open sets those).
  if (!replacing && ::fchmod(file_.Get(), DefaultFileMode()) != 0) result.Fail(SystemInOutError(errno, target_));
}

void ReplacingOutputFile::Write(std::span<const char> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(file_.Get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemInOutError(errno, target_);
    }
    bytes = bytes.subspan(std::size_t(n));
  }
}

void ReplacingOutputFile::OpenInPlace(InOutResult& result) {
  FileDescriptor file(::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
    result.Fail(SystemInOutError(errno, target_));
  } else if (!S_ISREG(info.st_mode)) {
    result.Fail(NotAFileError());
  } else if (::ftruncate(file.Get(), 0) != 0) {
    result.Fail(SystemInOutError(errno, target_));
  } else {
    file_ = std::move(file);
  }
}

void ReplacingOutputFile::Close(InOutResult& result) {
  if (!file_.IsOpen()) return;
  // A write or flush that failed before has left its failure pending: then nothing is synced and
  // the new file goes, whatever the close says. Otherwise every step must succeed before the
  // rename. A file system that cannot sync a file (EINVAL) holds nothing a sync would save.
  if (!result.Failed() && ::fsync(file_.Get()) != 0 && errno != EINVAL) result.Fail(SystemInOutError(errno, target_));
  if (const int error = file_.Close(); error != 0) result.Fail(SystemInOutError(error, target_));
  if (result.Failed()) {
    Discard();
    return;
  }
  if (temporary_.empty()) return;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    result.Fail(SystemInOutError(errno, target_));
    Discard();
    return;
  }
  temporary_.clear();
  SyncFolder(folder_);
  RemoveLeftovers(folder_, TemporaryPrefix());
}

}  // namespace powapon
