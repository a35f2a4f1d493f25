// The web edition's picture decoder reads what the desktop's reads, pixel for pixel: the shipped
// pictures and the bitmaps the picture tests write; and refuses what the picture tests refuse.
#include "web/stb_bitmap_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/qt_bitmap_decoder.h"
#include "scene/bmp_check.h"
#include "support/bmp_writer.h"
#include "support/read_bytes.h"
#include "support/test_pictures.h"

namespace powapon::testing {
namespace {

// The name only labels a failure; the decoders are given the bytes alone.
struct PictureFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The picture-loading rule's outcome: the picture, or nothing when it is refused.
std::optional<Bitmap> Loaded(BitmapDecoder& decoder, const std::vector<std::uint8_t>& bytes) {
  // The whole-file check runs first, so bytes it turns down reach neither decoder and come out as
  // nullopt for both. Only a file that passes puts the decoders themselves to the comparison.
  return IsWholeBitmap(bytes) ? decoder.Decode(bytes) : std::nullopt;
}

void ExpectSameAsTheDesktop(const std::vector<PictureFile>& files) {
  QtBitmapDecoder desktop;
  StbBitmapDecoder stb;
  for (const PictureFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::optional<Bitmap> expected = Loaded(desktop, file.bytes), actual = Loaded(stb, file.bytes);
    // A mismatch here leaves the helper, so later files in the list go unchecked; it also keeps
    // the lines below from dereferencing an empty result. When both refuse, that counts as
    // agreement and the loop moves on.
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!expected) continue;
    EXPECT_EQ(actual->Width, expected->Width);
    EXPECT_EQ(actual->Height, expected->Height);
    EXPECT_TRUE(actual->Pixels == expected->Pixels);
  }
}

TEST(StbBitmapDecoder, ReadsTheShippedPicturesAsTheDesktopDoes) {
  std::vector<PictureFile> files;
  for (const auto& entry : std::filesystem::directory_iterator(POWAPON_APP_DIR "/cg")) {
    const std::string bytes = ReadText(entry.path());
    files.push_back({entry.path().filename().string(), {bytes.begin(), bytes.end()}});
  }
  // Without this count an empty or half-filled folder would pass, since the comparison loops only
  // over the files it is given.
  ASSERT_EQ(files.size(), kTitlePictures.size() + kStoryPictures.size());
  ExpectSameAsTheDesktop(files);
}

// A picture with a different colour in each corner, so flips and offsets show.
Bitmap Corners() {
  // BMP rows are padded to a multiple of 4 bytes, and a width of 50 makes that matter: 150 bytes
  // become 152 at 24 bits, 50 become 52 at 8 bits, while 32 bits needs no padding.
  Bitmap b(50, 40, Rgb(10, 200, 10));
  b.Row(0)[0] = Rgb(220, 20, 60);
  b.Row(0)[49] = Rgb(30, 60, 200);
  b.Row(39)[0] = Rgb(250, 250, 0);
  b.Row(39)[49] = Rgb(0, 0, 0);
  return b;
}

TEST(StbBitmapDecoder, ReadsTheTestsBitmapsAsTheDesktopDoes) {
  std::vector<PictureFile> files;
  for (const auto* list : {&kTitlePictures, &kStoryPictures})
    for (std::string_view name : *list) files.push_back({std::string(name), SolidBmp(PictureColour(name))});
  const struct {
    const char* name;
    BmpOptions options;
  } layouts[] = {{"8 bits", {8}},
                 {"24 bits", {24}},
                 {"32 bits", {32}},
                 {"24 bits top-down", {24, true}},
                 {"32 bits top-down", {32, true}},
                 {"32 bits of alpha 0", {32, false, 0x00}}};
  for (const auto& layout : layouts) files.push_back({layout.name, MakeBmp(Corners(), layout.options)});
  files.push_back({"one pixel", SolidBmp(Rgb(1, 2, 3), 1, 1)});
  files.push_back({"an odd width", SolidBmp(Rgb(4, 5, 6), 33, 7)});
  ExpectSameAsTheDesktop(files);
}

// Overwrites bytes in place and keeps the file's length, so at plus the size of with must stay
// within the picture.
std::vector<std::uint8_t> Patched(std::size_t at, std::vector<std::uint8_t> with) {
  std::vector<std::uint8_t> bytes = SolidBmp(Rgb(220, 20, 60));
  std::copy(with.begin(), with.end(), bytes.begin() + std::ptrdiff_t(at));
  return bytes;
}

TEST(StbBitmapDecoder, RefusesWhatTheDesktopRefuses) {
  std::vector<std::uint8_t> cutShort = SolidBmp(Rgb(220, 20, 60));
  // The headers still describe the full picture; only the last 10 bytes of pixels are gone.
  cutShort.resize(cutShort.size() - 10);
  // The patches hit little-endian header fields: pixel offset at 10, header size at 14, width at
  // 18, height at 22, depth at 28, compression at 30. The absurd height reads as -2147483648,
  // which has no positive counterpart in 32 bits.
  ExpectSameAsTheDesktop({
      {"NotBM", Patched(0, {'P', 'N'})},
      {"Text", {'h', 'e', 'l', 'l', 'o'}},
      {"HeaderOnly", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}},
      {"PixelsCutShort", cutShort},
      {"UnknownHeaderSize", Patched(14, {99, 0, 0, 0})},
      {"ZeroWidth", Patched(18, {0, 0, 0, 0})},
      {"AbsurdWidth", Patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"AbsurdHeight", Patched(22, {0x00, 0x00, 0x00, 0x80})},
      {"OddDepth", Patched(28, {7, 0})},
      {"UnknownCompression", Patched(30, {9, 0, 0, 0})},
      {"PixelsBeyondTheFile", Patched(10, {0xFF, 0xFF, 0, 0})},
  });
}

}  // namespace
}  // namespace powapon::testing
