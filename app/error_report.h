#pragma once

#include <string>

namespace powapon {

// The error report's text: the message with "." appended when its last character sorts after "."
// in the code page (every Japanese character does).
std::string ErrorReportText(const std::string& message);

}  // namespace powapon
