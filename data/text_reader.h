#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/byte_stream.h"
#include "data/in_out_error.h"

namespace powapon {

// The integer of a text file's number: decimal with an optional "+" or "-" from -2147483647 to
// 2147483647, or "$" and hexadecimal digits fitting 32 bits, taken as the signed bit pattern.
// Anything else has no value.
std::optional<std::int32_t> ParseInteger(std::string_view number);

// Reads a text file the way the run-time library does. Only CR ends a line (a lone LF is an
// ordinary byte) and a byte 1A hex counts as the end of the file. A failing step leaves its error
// in the result; steps after a failure do nothing until Check raises it.
class TextReader {
 public:
  TextReader(ByteSource& source, InOutResult& result) : source_(source), result_(result) {}

  // Every byte up to the next CR, not including it; empty at the end of the file.
  void ReadText(std::string& text);
  // Skips every byte of 20 hex or less, across lines, then takes the run of bytes above 20 hex
  // (at most its first 32) as a number. 0 at the end of the file; error 106 when it is no number.
  void ReadInteger(std::int32_t& value);
  // Skips to and including the next CR, and an LF right after it.
  void SkipLine();
  void Check() { result_.Check(); }

 private:
  static constexpr int kEnd = -1;
  static constexpr std::size_t kMaxNumberLength = 32;

  // The next byte, or kEnd at the end of the file.
  int Peek();
  bool Refill();

  ByteSource& source_;
  InOutResult& result_;
  std::array<char, 4096> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool atEnd_ = false;
};

}  // namespace powapon
