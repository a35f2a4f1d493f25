/*
 * Gathers text in a buffer that goes to the sink when more text finds it full or when Flush is
 * called, so a sink's error can show many lines late, and the last bytes need a Flush before the
 * file is closed.
 */
#include "data/text_writer.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace powapon {

void TextWriter::WriteText(std::string_view text) {
  while (!text.empty() && !result_.Failed()) {
    if (filled_ == buffer_.size()) Flush();
    const std::size_t n = std::min(text.size(), buffer_.size() - filled_);
    std::copy_n(text.data(), n, buffer_.data() + filled_);
    filled_ += n;
    text.remove_prefix(n);
  }
}

void TextWriter::WriteInteger(std::int32_t value) {
  if (value == std::numeric_limits<std::int32_t>::min()) {
    WriteText("$80000000");
    return;
  }
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  WriteText(std::string_view(digits.data(), std::size_t(end - digits.data())));
}

void TextWriter::Flush() {
  if (result_.Failed() || filled_ == 0) return;
  try {
    sink_.Write(std::span<const char>(buffer_.data(), filled_));
  } catch (const EInOutError& error) {
    result_.Fail(error);
  }
  // Emptied after a failure too, which leaves WriteText room to copy.
  filled_ = 0;
}

}  // namespace powapon
