/*
 * Gives each listed picture a colour computed from its place in the two lists, and writes the
 * files in those colours.
 */
#include "support/test_pictures.h"

#include <gtest/gtest.h>

#include "support/bmp_writer.h"

namespace powapon::testing {

TColor PictureColour(std::string_view literal) {
  std::size_t index = 0;
  for (const auto* list : {&kTitlePictures, &kStoryPictures}) {
    for (std::string_view name : *list) {
      if (name == literal) return Rgb(int(20 + 11 * index), int(230 - 9 * index), int(90 + 7 * index));
      ++index;
    }
  }
  // Marks the test as failed but does not stop it, so a value must still be returned.
  ADD_FAILURE() << "no test colour for " << literal;
  return 0;
}

void WriteTestPictures(const std::string& programFolder) {
  for (const auto* list : {&kTitlePictures, &kStoryPictures}) {
    for (std::string_view name : *list) WriteSolidBmp(programFolder + std::string(name), PictureColour(name));
  }
}

}  // namespace powapon::testing
