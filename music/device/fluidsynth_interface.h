// FluidSynth's interface: the library's own header, or in the browser's music worker, where the
// synthesizer is the FluidSynth built for the page, the functions that the worker's module imports.
#pragma once

#ifdef __EMSCRIPTEN__
#include "web/music/fluidsynth_imports.h"
#else
#include <fluidsynth.h>
#endif
