#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "data/byte_stream.h"
#include "data/in_out_error.h"

namespace powapon {

// Writes a text file the way the run-time library does, through a buffer: lines end with CR LF and
// integers are plain decimal. A failing step leaves its error in the result; steps after a failure
// do nothing until Check raises it.
class TextWriter {
 public:
  TextWriter(ByteSink& sink, InOutResult& result) : sink_(sink), result_(result) {}

  void WriteText(std::string_view text);
  // Plain decimal, "-" before a negative value. -2147483648 alone is written as "$80000000": its
  // decimal form is not a number the reader takes back.
  void WriteInteger(std::int32_t value);
  void WriteLineEnd() { WriteText("\r\n"); }
  // Hands what is buffered to the sink.
  void Flush();
  void Check() { result_.Check(); }

 private:
  ByteSink& sink_;
  InOutResult& result_;
  std::array<char, 4096> buffer_{};
  std::size_t filled_ = 0;
};

}  // namespace powapon
