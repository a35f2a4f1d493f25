#pragma once

#include <cstddef>
#include <span>

namespace powapon {

// Where a text file's bytes come from. Read throws EInOutError when the bytes cannot be had.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills the front of `into`; returns how many bytes, 0 at the end.
  virtual std::size_t Read(std::span<char> into) = 0;
};

// Where a text file's bytes go. Write throws EInOutError when they cannot be written.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const char> bytes) = 0;
};

}  // namespace powapon
