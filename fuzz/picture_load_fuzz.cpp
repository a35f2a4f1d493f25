// Any bytes in a picture file give either a picture or the invalid-bitmap error: never a crash, a
// hang or a huge allocation.
#include <unistd.h>

#include <QtGlobal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/qt_bitmap_decoder.h"
#include "scene/image.h"
#include "scene/load_picture.h"
#include "scene/picture_errors.h"

namespace {

// The file each input is written to, in memory where the system has it, removed when the fuzzer
// exits. Qt's warnings about the bytes it decodes are no findings; printed, they would slow every run.
struct ScratchPicture {
  ScratchPicture() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  }
  ~ScratchPicture() { std::remove(path.c_str()); }
  std::string path = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/powapon-picture-fuzz-") +
                     std::to_string(::getpid()) + ".bmp";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchPicture scratch;
  const std::string& path = scratch.path;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  static powapon::QtBitmapDecoder decoder;
  powapon::TImage slot(49, 33);
  try {
    powapon::LoadPicture(slot, path, decoder);
  } catch (const powapon::EInvalidGraphic&) {
    if (slot.HasPicture()) std::abort();  // a failed load must leave the slot as it was
    return 0;
  }
  const powapon::Bitmap* picture = slot.Picture();
  if (!picture) std::abort();
  if (size == 0 ? picture->Width != 0 : (picture->Width < 1 || picture->Height < 1)) std::abort();
  if (picture->Pixels.size() != std::size_t(picture->Width) * std::size_t(picture->Height)) std::abort();
  return 0;
}
