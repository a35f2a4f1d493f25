#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/image.h"
#include "scene/load_picture.h"
#include "support/bmp_writer.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// One slot loading the files a test writes into a folder of its own, through the decoder given.
template <class Decoder>
class LoadPictureFixture : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    WriteFile(folder.Path() / name, bytes);
    return (folder.Path() / name).string();
  }
  void Load(const std::string& path) { LoadPicture(slot, path, decoder); }

  TempFolder folder;
  Decoder decoder;
  TImage slot{49, 33};
};

}  // namespace powapon::testing
