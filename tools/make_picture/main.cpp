// make_picture SOURCE OUTPUT [--size WxH] [--max-colours N] [--scale N]
//
// Turns a text picture source into a Windows bitmap (OUTPUT ending in .bmp) or a PNG (OUTPUT
// ending in .png, each pixel drawn as an N x N block, transparent where the palette says "none").
// --size and --max-colours make the build fail when a source does not have the expected size or
// uses too many colours.
#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/make_picture/bmp_writer.h"
#include "tools/make_picture/pixel_map.h"

namespace {

using powapon::make_picture::PixelMap;

struct Options {
  std::string source;
  std::string output;
  int width = 0;  // 0: any size
  int height = 0;
  int max_colours = 0;  // 0: any number
  int scale = 1;
};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 3) return false;
  options.source = argv[1];
  options.output = argv[2];
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--size") {
      if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (name == "--max-colours") {
      if (std::sscanf(value.c_str(), "%d", &options.max_colours) != 1) return false;
    } else if (name == "--scale") {
      if (std::sscanf(value.c_str(), "%d", &options.scale) != 1) return false;
    } else {
      return false;
    }
  }
  if (argc % 2 == 0 || options.scale < 1) return false;
  // A bitmap is always written pixel for pixel.
  return EndsWith(options.output, ".png") || (EndsWith(options.output, ".bmp") && options.scale == 1);
}

void Check(const PixelMap& map, const Options& options) {
  if (options.width != 0 && (map.Width != options.width || map.Height != options.height))
    throw std::runtime_error("the picture is " + std::to_string(map.Width) + "x" + std::to_string(map.Height) +
                             ", not " + std::to_string(options.width) + "x" + std::to_string(options.height));
  if (options.max_colours != 0 && map.ColourCount > options.max_colours)
    throw std::runtime_error("the picture uses " + std::to_string(map.ColourCount) + " colours, more than " +
                             std::to_string(options.max_colours));
}

void WriteBmp(const PixelMap& map, const std::string& path) {
  const auto bytes = powapon::make_picture::EncodeBmp(map);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

void WritePng(const PixelMap& map, int scale, const std::string& path) {
  QImage image(map.Width * scale, map.Height * scale,
               map.HasTransparency ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = map.At(x / scale, y / scale);
  }
  if (!image.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: make_picture SOURCE OUTPUT.bmp|OUTPUT.png [--size WxH] [--max-colours N] [--scale N]\n";
    return 2;
  }
  try {
    std::ifstream in(options.source, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open the source");
    std::stringstream text;
    text << in.rdbuf();
    const PixelMap map = powapon::make_picture::ParsePixelMap(text.str());
    Check(map, options);
    if (EndsWith(options.output, ".bmp")) {
      WriteBmp(map, options.output);
    } else {
      WritePng(map, options.scale, options.output);
    }
  } catch (const std::exception& error) {
    std::cerr << options.source << ": " << error.what() << "\n";
    std::remove(options.output.c_str());
    return 1;
  }
  return 0;
}
