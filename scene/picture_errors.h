#pragma once

#include <stdexcept>
#include <string>

namespace powapon {

// A picture file that cannot be opened; the message names the path as it was built.
class EFOpenError : public std::runtime_error {
 public:
  explicit EFOpenError(const std::string& path) : std::runtime_error("ﾌｧｲﾙ " + path + " は開けません") {}
};

// A file that is not a valid Windows bitmap.
class EInvalidGraphic : public std::runtime_error {
 public:
  EInvalidGraphic() : std::runtime_error("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です") {}
};

}  // namespace powapon
