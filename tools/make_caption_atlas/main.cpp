// make_caption_atlas OUTPUT
//
// Draws every caption of the story with the desktop's text engine and writes them as a caption
// atlas, from which the web edition draws the same pixels. Refuses to write one when the caption
// font is not installed, as the toolkit would quietly draw another in its place.
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

#include "desktop/qt_text_engine.h"
#include "scene/caption_table.h"
#include "tools/make_caption_atlas/caption_atlas.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_caption_atlas OUTPUT\n";
    return 2;
  }
  QGuiApplication application(argc, argv);
  try {
    const powapon::TFont font = powapon::make_caption_atlas::CaptionFont();
    const QString found = QFontInfo(QFont(QString::fromStdString(font.Name))).family();
    if (found != QString::fromStdString(font.Name))
      throw std::runtime_error("the font " + font.Name + " is not installed (found " + found.toStdString() + ")");

    std::vector<std::string_view> texts;
    for (const powapon::CaptionRow& row : powapon::kCaptionTable) texts.push_back(row.Text);
    powapon::QtTextEngine engine;
    const std::vector<std::uint8_t> atlas = powapon::make_caption_atlas::MakeCaptionAtlas(engine, font, texts);

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(atlas.data()), std::streamsize(atlas.size()));
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "make_caption_atlas: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
