// The output module, music/output.so: libpulse and ALSA.
#include "music/sound_modules.h"

extern "C" powapon::SoundOutput* powapon_open_output(const powapon::OutputChoice& choice, const powapon::Wakeup& wakeup,
                                                     const std::atomic<bool>& quit) {
  return powapon::OpenOutput(choice, wakeup, quit).release();
}
