#pragma once

#include <string>

#include "base/file_descriptor.h"
#include "data/byte_stream.h"
#include "data/in_out_error.h"

namespace powapon {

// A file opened for reading; it must exist. Open and Close leave their failure in the result; a
// file still open when the object goes is closed without a word.
class InputFile final : public ByteSource {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  void Open(const std::string& path, InOutResult& result);
  void Close(InOutResult& result);
  std::size_t Read(std::span<char> into) override;

 private:
  std::string path_;
  FileDescriptor file_;
};

}  // namespace powapon
