// Must not compile: a source of the core that includes FluidSynth.
#include <fluidsynth.h>
