#include "app/error_report.h"

namespace powapon {

std::string ErrorReportText(const std::string& message) {
  if (message.empty()) return message;
  // The last byte of a UTF-8 text is an ASCII character or the end of a multi-byte one, and every
  // character beyond ASCII sorts after "." in the code page.
  const unsigned char last = static_cast<unsigned char>(message.back());
  return last > '.' ? message + "." : message;
}

}  // namespace powapon
