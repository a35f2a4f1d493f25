#include "data/in_out_error.h"

#include <sys/stat.h>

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

EInOutError SystemInOutError(int error, const std::string& path) {
  switch (error) {
    case ENOENT: return EInOutError(FolderOfPathExists(path) ? 2 : 3);
    case ENOTDIR: return EInOutError(3);
    case EMFILE:
    case ENFILE: return EInOutError(4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:  // a folder opened as a file is denied access, as on the system the files come from
      return EInOutError(5);
    case ENOSPC:
    case EDQUOT: return EInOutError(101);
    default: return EInOutError(error, OtherErrorMessage(error));
  }
}

}  // namespace powapon
