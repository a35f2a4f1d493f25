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

// The code for an operating-system failure (errno) on the file at path: the Windows error of the
// same meaning, so that the table's messages appear for the failures they name. A missing file is
// 2, a missing folder 3, too many open files 4, access denied 5, a full disk 101; any other code
// reads "I/O ｴﾗｰ (n)" and is never one of the table's codes.
int SystemErrorCode(int error, const std::string& path);
EInOutError SystemInOutError(int error, const std::string& path);

// A folder, FIFO, socket or device where a data file is due. It is refused before anything is read
// or written, with the code a folder gets: access denied.
EInOutError NotAFileError();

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
