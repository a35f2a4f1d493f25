// The output module, music/output.so: libpulse and ALSA.
#include "music/sound_modules.h"

extern "C" powapon::SoundOutput* powapon_open_output(const powapon::OutputChoice& choice) {
  return powapon::OpenOutput(choice).release();
}
