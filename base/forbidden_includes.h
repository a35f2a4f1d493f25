// Compiled in front of every source of the core (scene/, data/, the music's logic in
// powapon_music, Unit1 with the rest of app/'s plain code, and desktop/'s plain decisions): a Qt,
// FluidSynth or sound library header included there, directly or through another header, stops the
// build with "attempt to use poisoned" on one of the names below. The core is plain C++ that tests
// drive without a toolkit; what it needs of the platform it is given through an interface:
// - decoding a picture file: BitmapDecoder (desktop/qt_bitmap_decoder.h);
// - measuring and drawing text: TextEngine (desktop/qt_text_engine.h);
// - handing the music's reports to the user-interface thread: CallQueue (desktop/qt_call_queue.h);
// - the sound outputs and the synthesizer: SoundLibraries, loaded from the device layer
//   (music/sound_libraries.h);
// - the message boxes: MessageBoxes (desktop/qt_message_boxes.h);
// - the random numbers: RandomSource (scene/clock_random.h).
#pragma once

// Qt: qconfig.h defines it, and every Qt header includes qconfig.h.
#pragma GCC poison QT_VERSION_STR
// FluidSynth: fluidsynth.h defines it before anything else.
#pragma GCC poison FLUIDSYNTH_API
// ALSA and PulseAudio, the sound libraries under the music's outputs.
#pragma GCC poison SND_LIB_VERSION PA_API_VERSION
