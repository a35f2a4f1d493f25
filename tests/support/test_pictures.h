#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/bitmap.h"

namespace powapon::testing {

// The title pictures and the fifteen story pictures, each written as one solid colour of its own.
inline const std::vector<std::string_view> kTitlePictures = {"/cg/t1.bmp", "/cg/t2.bmp", "/cg/t3.bmp", "/cg/t4.bmp"};
inline const std::vector<std::string_view> kStoryPictures = {
    "/cg/1.bmp", "/cg/2.bmp",  "/cg/3.bmp",  "/cg/4.bmp",  "/cg/5.bmp",  "/cg/6.bmp",   "/cg/7.bmp",  "/cg/8.bmp",
    "/cg/9.bmp", "/cg/10.bmp", "/cg/1a.bmp", "/cg/1b.bmp", "/cg/1c.bmp", "/cg/ed1.bmp", "/cg/ed2.bmp"};

// The colour the test gives the picture file named by literal.
TColor PictureColour(std::string_view literal);
// Writes every picture file into the program folder, each in its own colour.
void WriteTestPictures(const std::string& programFolder);

}  // namespace powapon::testing
