/*
 * Turns off FluidSynth's and ALSA's message output for the whole process, once however many
 * threads call.
 */
#include "music/quiet_fluidsynth.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <mutex>

namespace powapon {
namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A null function makes FluidSynth discard that level's messages.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
    snd_lib_error_set_handler(IgnoreAlsaError);
  });
}

}  // namespace powapon
