#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "data/byte_stream.h"

namespace powapon {

// A text file's bytes held in memory, for reading.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
  std::size_t Read(std::span<char> into) override {
    const std::size_t n = std::min(into.size(), rest_.size());
    std::copy_n(rest_.data(), n, into.data());
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

// Collects the bytes written, for a look at them afterwards.
class MemorySink final : public ByteSink {
 public:
  void Write(std::span<const char> bytes) override { bytes_.append(bytes.data(), bytes.size()); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace powapon
