/*
 * Turns the bytes of a source into texts and integers through a fixed buffer. Peek alone refills
 * the buffer and finds the end; the reading methods move position_ themselves, and only past bytes
 * that Peek or a search of the buffer has shown to be there. Once atEnd_ is set it stays set.
 * Parsing works on a copied run of characters and never touches the buffer.
 */
#include "data/text_reader.h"

#include <algorithm>
#include <limits>

namespace powapon {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kEndOfFileByte = '\x1A';

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + std::uint64_t(digit);
    // Tested after every digit, so value stays below 2^36 and cannot overflow, however many digits
    // come.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  // $FFFFFFFF gives -1, and $80000000 gives -2147483648, which ParseDecimal refuses.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view number) {
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    number.remove_prefix(1);
  }
  if (number.empty()) return std::nullopt;
  // -2147483648 is out of range too: the magnitude limit is the same for both signs.
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t magnitude = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > kMax) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view number) {
  if (!number.empty() && number[0] == '$') return ParseHex(number.substr(1));
  return ParseDecimal(number);
}

bool TextReader::Refill() {
  try {
    filled_ = source_.Read(buffer_);
  } catch (const EInOutError& error) {
    result_.Fail(error);
    // A failed read looks like the end to Peek, which stops the loops; only result_ tells the two
    // apart.
    filled_ = 0;
  }
  position_ = 0;
  return filled_ > 0;
}

int TextReader::Peek() {
  if (atEnd_) return kEnd;
  if (position_ == filled_ && !Refill()) {
    atEnd_ = true;
    return kEnd;
  }
  const char c = buffer_[position_];
  if (c == kEndOfFileByte) {
    atEnd_ = true;
    return kEnd;
  }
  // Without the cast a byte FF hex could come out as -1 and pass for kEnd.
  return static_cast<unsigned char>(c);
}

void TextReader::ReadText(std::string& text) {
  text.clear();
  if (result_.Failed()) return;
  // A line that runs past the buffer is appended piece by piece. The CR stays unread, so without a
  // SkipLine the next ReadText would give an empty text.
  while (Peek() != kEnd) {
    const auto begin = buffer_.begin() + std::ptrdiff_t(position_);
    const auto end = buffer_.begin() + std::ptrdiff_t(filled_);
    const auto stop = std::find_if(begin, end, [](char c) { return c == kCR || c == kEndOfFileByte; });
    text.append(begin, stop);
    position_ = std::size_t(stop - buffer_.begin());
    if (stop != end) break;
  }
}

void TextReader::ReadInteger(std::int32_t& value) {
  if (result_.Failed()) return;
  int c = Peek();
  // kEnd is -1 and would pass the second test, so it is ruled out first.
  while (c != kEnd && c <= 0x20) {
    ++position_;
    c = Peek();
  }
  if (c == kEnd) {
    value = 0;
    return;
  }
  std::array<char, kMaxNumberLength> number{};
  std::size_t length = 0;
  // Characters after the 32nd stay unread, for SkipLine to drop.
  while (c != kEnd && c > 0x20 && length < kMaxNumberLength) {
    number[length++] = char(c);
    ++position_;
    c = Peek();
  }
  const std::optional<std::int32_t> parsed = ParseInteger(std::string_view(number.data(), length));
  if (!parsed) {
    result_.Fail(EInOutError(106));
    return;
  }
  value = *parsed;
}

void TextReader::SkipLine() {
  if (result_.Failed()) return;
  while (Peek() != kEnd) {
    const auto begin = buffer_.begin() + std::ptrdiff_t(position_);
    const auto end = buffer_.begin() + std::ptrdiff_t(filled_);
    const auto stop = std::find_if(begin, end, [](char c) { return c == kCR || c == kEndOfFileByte; });
    position_ = std::size_t(stop - buffer_.begin());
    if (stop == end) continue;
    if (*stop == kEndOfFileByte) return;
    ++position_;  // the CR
    // Peek refills if the CR was the buffer's last byte, so a CR LF split between two reads still
    // counts as one line end.
    if (Peek() == kLF) ++position_;
    return;
  }
}

}  // namespace powapon
