#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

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

class MemorySink final : public ByteSink {
 public:
  void Write(std::span<const char> bytes) override { bytes_.append(bytes.data(), bytes.size()); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace powapon
