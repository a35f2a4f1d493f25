#include "data/in_out_error.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>

namespace powapon {
namespace {

std::string OtherErrorMessage(int code) { return "I/O ｴﾗｰ (" + std::to_string(code) + ")"; }

bool FolderOfPathExists(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

struct SystemCode {
  int error;  // errno
  int code;   // what the user is shown: the Windows error of the same meaning
};

// Every failure a file step can meet here, by the code the files' own system gives for it. A code
// of the message table (2 to 5, 101) is given only for the failure it names.
constexpr std::array kSystemCodes{
    SystemCode{ENOTDIR, 3},         // a part of the path is no folder: the path cannot be found
    SystemCode{EMFILE, 4},          // too many open files, for the process
    SystemCode{ENFILE, 4},          // ... or for the whole system
    SystemCode{EACCES, 5},          // access denied
    SystemCode{EPERM, 5},           // ... by a rule beyond the permission bits
    SystemCode{EISDIR, 5},          // a folder where a file is due: denied, as that system does
    SystemCode{ENXIO, 5},           // a socket or a device without a driver: no file, refused like a folder
    SystemCode{ENOSPC, 101},        // the disk is full: the run-time library's own "disk full"
    SystemCode{EDQUOT, 101},        // ... or the user's share of it
    SystemCode{EBADF, 6},           // ERROR_INVALID_HANDLE
    SystemCode{ENOMEM, 8},          // ERROR_NOT_ENOUGH_MEMORY
    SystemCode{EXDEV, 17},          // ERROR_NOT_SAME_DEVICE
    SystemCode{EROFS, 19},          // ERROR_WRITE_PROTECT
    SystemCode{ETXTBSY, 32},        // ERROR_SHARING_VIOLATION: the file is in use
    SystemCode{EBUSY, 32},          // ... and so is a busy mount point or device
    SystemCode{EEXIST, 80},         // ERROR_FILE_EXISTS
    SystemCode{EINVAL, 87},         // ERROR_INVALID_PARAMETER
    SystemCode{ENAMETOOLONG, 206},  // ERROR_FILENAME_EXCED_RANGE
    SystemCode{EFBIG, 223},         // ERROR_FILE_TOO_LARGE: past the file size limit
    SystemCode{ESTALE, 1006},       // ERROR_FILE_INVALID: the file went away under an open handle
    SystemCode{EIO, 1117},          // ERROR_IO_DEVICE: the device failed to read or write
    SystemCode{ELOOP, 1921},        // ERROR_CANT_RESOLVE_FILENAME: symbolic links in a loop
};

// ERROR_GEN_FAILURE, the system's "general failure", for anything the table does not name.
constexpr int kGeneralFailure = 31;

}  // namespace

EInOutError::EInOutError(int errorCode) : EInOutError(errorCode, InOutErrorMessage(errorCode)) {}

EInOutError::EInOutError(int errorCode, const std::string& message)
    : std::runtime_error(message), ErrorCode(errorCode) {}

std::string InOutErrorMessage(int errorCode) {
  switch (errorCode) {
    case 2: return "ﾌｧｲﾙが見つかりません";
    case 3: return "不正なﾌｧｲﾙ名です";
    case 4: return "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます";
    case 5: return "ﾌｧｲﾙへのｱｸｾｽが拒否されました";
    case 100: return "ﾌｧｲﾙの末尾以降を読み込みました";
    case 101: return "ﾃﾞｨｽｸがいっぱいです";
    case 106: return "入力値が数値ではありません";
    default: return OtherErrorMessage(errorCode);
  }
}

int SystemErrorCode(int error, const std::string& path) {
  if (error == ENOENT) return FolderOfPathExists(path) ? 2 : 3;
  for (const SystemCode& known : kSystemCodes)
    if (known.error == error) return known.code;
  return kGeneralFailure;
}

EInOutError SystemInOutError(int error, const std::string& path) { return EInOutError(SystemErrorCode(error, path)); }

EInOutError NotAFileError() { return EInOutError(5); }

}  // namespace powapon
