// Turns a readable data file (UTF-8, one line each, LF line ends) into the program's form:
// every line in code page 932 (Shift-JIS) and ended by CR LF.
// Usage: make_data INPUT OUTPUT LINE_COUNT
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Converts one line with a converter of its own. It fails on broken UTF-8 and on characters that
// CP932 lacks, and out then holds just the part before the trouble.
bool ToCodePage932(const std::string& utf8, std::string& out) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // A CP932 character takes at most two bytes and a UTF-8 one at least one, so the output always
  // fits: "ぽ" shrinks from three bytes to two.
  std::vector<char> buffer(utf8.size() * 2 + 16);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  const bool ok = iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  out.assign(buffer.data(), std::size_t(outPtr - buffer.data()));
  return ok && inLeft == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::cerr << "usage: make_data INPUT OUTPUT LINE_COUNT\n";
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const long expected = std::strtol(argv[3], nullptr, 10);
  std::string bytes;
  long count = 0;
  // A last line counts with or without its LF: "a\nb" and "a\nb\n" are both two lines.
  for (std::string line; std::getline(input, line); ++count) {
    // A CR kept here would end up doubled before the LF.
    if (line.find('\r') != std::string::npos) {
      std::cerr << argv[1] << ":" << count + 1 << ": a CR inside a line\n";
      return 1;
    }
    std::string converted;
    if (!ToCodePage932(line, converted)) {
      std::cerr << argv[1] << ":" << count + 1 << ": not convertible to code page 932\n";
      return 1;
    }
    bytes += converted + "\r\n";
  }
  // Checked before the output is opened, so a wrong count leaves an existing file as it was.
  if (count != expected) {
    std::cerr << argv[1] << ": " << count << " lines, " << expected << " wanted\n";
    return 1;
  }
  std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
  output.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing writes out what is still buffered, so the check below also catches a failure there.
  output.close();
  if (!output) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
