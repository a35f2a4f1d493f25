// Writes the window's table as the page builds its window from it: the captions, the place, the
// client area, the stage and the button with its font.
// Usage: make_form_json OUTPUT
#include <fstream>
#include <iostream>
#include <string>

#include "app/form_layout.h"
#include "app/form_texts.h"
#include "app/message_boxes.h"

namespace {

// Puts a backslash before quotes and backslashes, so a"b becomes "a\"b". Other bytes pass
// unchanged, which keeps UTF-8 captions whole, as no byte of a multibyte character equals either
// sign.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Json(const powapon::FormRect& rect) {
  return "{ \"left\": " + std::to_string(rect.Left) + ", \"top\": " + std::to_string(rect.Top) +
         ", \"width\": " + std::to_string(rect.Width) + ", \"height\": " + std::to_string(rect.Height) + " }";
}

// A stream would print a bool as 1 or 0 by default, which JSON reads as a number.
std::string Json(bool value) { return value ? "true" : "false"; }

}  // namespace

// Returns 2 for wrong usage, 1 when the file cannot be written and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_form_json OUTPUT\n";
    return 2;
  }
  using namespace powapon;
  std::ofstream out(argv[1], std::ios::binary);
  // If the file did not open, these writes do nothing and the stream stays failed, so the one
  // check at the end covers opening too.
  out << "{\n"
      << "  \"caption\": " << Quoted(kFormCaption) << ",\n"
      << "  \"applicationTitle\": " << Quoted(kApplicationTitle) << ",\n"
      << "  \"buttonCaption\": " << Quoted(kButtonCaption) << ",\n"
      << "  \"stageName\": " << Quoted(kStageName) << ",\n"
      << "  \"left\": " << kFormLeft << ",\n"
      << "  \"top\": " << kFormTop << ",\n"
      << "  \"client\": { \"width\": " << kClientWidth << ", \"height\": " << kClientHeight << " },\n"
      << "  \"stage\": " << Json(kStageRect) << ",\n"
      << "  \"button\": " << Json(kButtonRect) << ",\n"
      << "  \"buttonFont\": { \"pixelSize\": " << kButtonFont.PixelSize << ", \"bold\": " << Json(kButtonFont.Bold)
      << ", \"italic\": " << Json(kButtonFont.Italic) << " }\n"
      << "}\n";
  // Closing writes out what is still buffered, so it has to come before the check; a full disk may
  // show only here.
  out.close();
  if (!out) {
    std::cerr << "make_form_json: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
