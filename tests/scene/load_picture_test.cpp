// The picture-loading rule: which files open, what a failure leaves, and reading anew each time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "scene/picture_errors.h"
#include "support/bmp_writer.h"
#include "support/fake_bitmap_decoder.h"
#include "support/load_picture_fixture.h"
#include "support/not_plain_files.h"

namespace powapon::testing {
namespace {

namespace fs = std::filesystem;

constexpr TColor kRed = Rgb(220, 20, 60);
constexpr TColor kBlue = Rgb(30, 60, 200);

using LoadPictureTest = LoadPictureFixture<FakeBitmapDecoder>;

TEST_F(LoadPictureTest, KeepsThePictureAtTheFilesOwnSize) {
  Load(Write("p.bmp", SolidBmp(kRed, 7, 3)));
  EXPECT_EQ(slot.Picture()->Width, 7);
  EXPECT_EQ(slot.Picture()->Height, 3);
}

TEST_F(LoadPictureTest, AMissingFileFailsWithThePathAsBuiltAndKeepsThePicture) {
  Load(Write("p.bmp", SolidBmp(kRed)));
  // The doubled slash stays in, because the message must quote the path exactly as it was joined,
  // not a normalised form.
  const std::string path = folder.Path().string() + "//cg/missing.bmp";
  try {
    Load(path);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "ﾌｧｲﾙ " + path + " は開けません");
  }
  // The red pixel of the first load shows that the failed one left the slot alone.
  EXPECT_EQ(slot.Picture()->At(0, 0), kRed);
}

TEST_F(LoadPictureTest, OnlyAPlainFileOpensAndNoneWaits) {
  // A plain read-only open of a fifo blocks until a writer comes, so each kind is loaded under an
  // alarm whose signal would kill the process; alarm(0) cancels it before the next round.
  for (const SpecialFile kind : {SpecialFile::Folder, SpecialFile::Fifo, SpecialFile::Socket, SpecialFile::Device}) {
    SCOPED_TRACE(NameOf(kind));
    const std::string path = (folder.Path() / "special.bmp").string();
    if (!MakeSpecialFile(kind, path)) continue;  // a device node needs root
    ::alarm(10);                                 // a load that waits for ever ends the test by the alarm
    EXPECT_THROW(Load(path), EFOpenError);
    ::alarm(0);
    EXPECT_FALSE(slot.HasPicture());
    // Frees the name, since the next kind is made at the same path.
    fs::remove_all(path);
  }
}

TEST_F(LoadPictureTest, AZeroLengthFileLoadsAsAnEmptyPicture) {
  Load(Write("p.bmp", SolidBmp(kBlue)));
  // An empty file is no error: the slot then holds a picture of 0 by 0, which replaces the blue
  // one and is not the same as holding none.
  Load(Write("empty.bmp", {}));
  ASSERT_TRUE(slot.HasPicture());
  EXPECT_EQ(slot.Picture()->Width, 0);
  EXPECT_EQ(slot.Picture()->Height, 0);
}

TEST_F(LoadPictureTest, ReadsTheFileAnewOnEveryLoad) {
  const std::string path = Write("p.bmp", SolidBmp(kRed));
  Load(path);
  Write("p.bmp", SolidBmp(kBlue));
  Load(path);
  EXPECT_EQ(slot.Picture()->At(0, 0), kBlue);
}

}  // namespace
}  // namespace powapon::testing
