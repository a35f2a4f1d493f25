/*
 * Gives each FluidSynth log level, from panic to debug, a null handler, once even when threads
 * race.
 */
#include "music/device/quiet_fluidsynth.h"

#include <mutex>

#include "music/device/fluidsynth_interface.h"

namespace powapon {

void QuietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
  });
}

}  // namespace powapon
