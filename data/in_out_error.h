#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace powapon {

// A failed step on a data file. ErrorCode is the run-time library's I/O error code; what() is the
// message shown in the error report (UTF-8).
class EInOutError : public std::runtime_error {
 public:
  // The message comes from the table of codes.
  explicit EInOutError(int errorCode);
  EInOutError(int errorCode, const std::string& message);

  int ErrorCode;
};

// The message of an I/O error code: the table's text, or "I/O ｴﾗｰ (n)" for any other code.
std::string InOutErrorMessage(int errorCode);

// The error for an operating-system failure (errno) on the file at path. A missing file is 2, a
// missing folder 3, access denied or a read-only file system 5, too many open files 4, a full disk
// 101. Any other failure keeps its own number and reads "I/O ｴﾗｰ (n)", even where the number
// matches a code of the table (EIO is 5 but is no access denial).
EInOutError SystemInOutError(int error, const std::string& path);

// The failure a text file leaves pending until the check after the step raises it.
class InOutResult {
 public:
  bool Failed() const { return pending_.has_value(); }
  // Keeps the first failure; a later one is a consequence of it.
  void Fail(const EInOutError& error) {
    if (!pending_) pending_ = error;
  }
  // Raises the pending failure, if any, and clears it.
  void Check() {
    if (!pending_) return;
    const EInOutError error = *pending_;
    pending_.reset();
    throw error;
  }

 private:
  std::optional<EInOutError> pending_;
};

}  // namespace powapon
