#pragma once

namespace powapon {

// How the synthesizer and the sound it hands on are set up: for a tune that loops in the
// background of a desktop toy, not for a live keyboard, so that the music costs a laptop next to
// nothing.
struct BackgroundPlay {
  // Our tunes and the General MIDI SoundFont hold next to nothing above 11 kHz (over 30 dB below
  // the whole), so half the usual rate sounds the same and halves the synthesis.
  static constexpr double kSampleRate = 22050;
  // Twice the most voices our densest tune sounds at once, reverb tails included; every voice is
  // allocated up front, so FluidSynth's 256 would hold memory for nothing.
  static constexpr int kPolyphony = 128;
  // FluidSynth's default of 0.2 leaves General MIDI tunes quiet beside other programs.
  static constexpr double kGain = 0.5;

  // FluidSynth renders, and takes messages, in blocks of 64 frames: a message sent between two
  // blocks sounds from the next one. Messages fall on the block nearest their time and a round of a
  // tune lasts a whole number of blocks, so every round sounds the same and the next starts on the
  // block where the last one ends, within 1.5 ms of its exact end.
  static constexpr int kSynthBlock = 64;
  // About three seconds of sound are handed to the sound server ahead of the listener, so a busy
  // processor has that long to catch up before anything is heard missing.
  static constexpr int kBufferFrames = 65095;
  // The server asks for more once this much has played (1.45 s): the buffer never holds less than
  // 1.45 s, and the music wakes about once every one and a half seconds. The rest of the buffer
  // less two of these (961 frames, 44 ms) is what the server takes ahead of the listener:
  // PulseAudio lets the sound card take that much, and PipeWire runs its graph in cycles that long
  // (2048 frames at 48 kHz, its longest), so that it wakes some 23 times a second for the music
  // rather than 94. A stop takes as long to be heard on a card that cannot take sound back.
  static constexpr int kRefillFrames = 32067;
  // The end of a round is reported this long (75 ms) before the listener hears it. The report
  // brings the repeat or not, and without one the next round, already handed on, must be taken
  // back before a note of it is heard: the report has to reach the window, and the sound card keeps
  // what it has taken (44 ms, above).
  static constexpr int kReportAheadFrames = 26 * kSynthBlock;
  // What a stop, a new tune or a start hands on first, at once: a small piece, heard within a few
  // milliseconds, before the rest of the buffer is filled.
  static constexpr int kFirstFrames = 2048;
  // Once nothing plays, the last notes and their reverb ring out this long (2 s) after the last
  // sound was played; then nothing can sound any more, and the stream is paused so that the sound
  // card may sleep.
  static constexpr int kRingOutFrames = 44100;
  // The output is asked to say what has been heard no more often than once in this long (46 ms):
  // the ends of rounds shorter than that are reported together, each answered by its repeat, at
  // the cost of one wake-up.
  static constexpr int kReportGapFrames = 16 * kSynthBlock;
};

}  // namespace powapon
