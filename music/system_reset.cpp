#include "music/system_reset.h"

#include <initializer_list>

namespace powapon {

bool IsSystemReset(std::span<const std::uint8_t> body) {
  const auto is = [&](std::initializer_list<int> form) {
    if (body.size() != form.size()) return false;
    auto byte = body.begin();
    for (const int expected : form) {
      if (expected >= 0 && *byte != expected) return false;
      ++byte;
    }
    return true;
  };
  // -1 stands for the device number, which FluidSynth does not check either.
  return is({0x7E, -1, 0x09, 0x01}) || is({0x7E, -1, 0x09, 0x03}) ||
         is({0x41, -1, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41}) || is({0x43, -1, 0x4C, 0x00, 0x00, 0x7E, 0x00});
}

}  // namespace powapon
