// The part of FluidSynth's interface that the synthesizer of the music's worker uses, stated here
// alone. The functions are not linked in: the worker's wasm imports each one that it calls, under its
// own name, from the worker's script (music_worker.js), which hands it on to the FluidSynth that
// js-synthesizer ships for the browser (2.4.6). A function that takes a pointer has an adapter
// there that copies what it points at between the two modules' memories; an import the script
// cannot provide fails the music, and the page logs its name.
#pragma once

#define FLUIDSYNTH_API __attribute__((import_module("fluidsynth")))

extern "C" {

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_preset_t fluid_preset_t;
typedef void (*fluid_log_function_t)(int level, const char* message, void* data);

enum fluid_log_level { FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG, LAST_LOG_LEVEL };
enum fluid_midi_channel_type { CHANNEL_TYPE_MELODIC = 0, CHANNEL_TYPE_DRUM = 1 };
#define FLUID_OK (0)
#define FLUID_FAILED (-1)

#define FLUID_IMPORT(name) FLUIDSYNTH_API __attribute__((import_name(#name)))

FLUID_IMPORT(fluid_set_log_function)
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data);
FLUID_IMPORT(new_fluid_settings) fluid_settings_t* new_fluid_settings(void);
FLUID_IMPORT(delete_fluid_settings) void delete_fluid_settings(fluid_settings_t* settings);
FLUID_IMPORT(fluid_settings_setnum) int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val);
FLUID_IMPORT(fluid_settings_setint) int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val);
FLUID_IMPORT(new_fluid_synth) fluid_synth_t* new_fluid_synth(fluid_settings_t* settings);
FLUID_IMPORT(delete_fluid_synth) void delete_fluid_synth(fluid_synth_t* synth);
FLUID_IMPORT(fluid_synth_sfload) int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets);
FLUID_IMPORT(fluid_synth_noteon) int fluid_synth_noteon(fluid_synth_t* synth, int chan, int key, int vel);
FLUID_IMPORT(fluid_synth_noteoff) int fluid_synth_noteoff(fluid_synth_t* synth, int chan, int key);
FLUID_IMPORT(fluid_synth_key_pressure) int fluid_synth_key_pressure(fluid_synth_t* synth, int chan, int key, int val);
FLUID_IMPORT(fluid_synth_cc) int fluid_synth_cc(fluid_synth_t* synth, int chan, int ctrl, int val);
FLUID_IMPORT(fluid_synth_program_change) int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program);
FLUID_IMPORT(fluid_synth_channel_pressure) int fluid_synth_channel_pressure(fluid_synth_t* synth, int chan, int val);
FLUID_IMPORT(fluid_synth_pitch_bend) int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val);
FLUID_IMPORT(fluid_synth_pitch_wheel_sens) int fluid_synth_pitch_wheel_sens(fluid_synth_t* synth, int chan, int val);
FLUID_IMPORT(fluid_synth_bank_select) int fluid_synth_bank_select(fluid_synth_t* synth, int chan, int bank);
FLUID_IMPORT(fluid_synth_all_sounds_off) int fluid_synth_all_sounds_off(fluid_synth_t* synth, int chan);
FLUID_IMPORT(fluid_synth_set_channel_type) int fluid_synth_set_channel_type(fluid_synth_t* synth, int chan, int type);
FLUID_IMPORT(fluid_synth_get_program)
int fluid_synth_get_program(fluid_synth_t* synth, int chan, int* sfont_id, int* bank_num, int* preset_num);
FLUID_IMPORT(fluid_synth_get_channel_preset)
fluid_preset_t* fluid_synth_get_channel_preset(fluid_synth_t* synth, int chan);
FLUID_IMPORT(fluid_preset_get_banknum) int fluid_preset_get_banknum(fluid_preset_t* preset);
FLUID_IMPORT(fluid_synth_get_active_voice_count) int fluid_synth_get_active_voice_count(fluid_synth_t* synth);
FLUID_IMPORT(fluid_synth_sysex)
int fluid_synth_sysex(fluid_synth_t* synth, const char* data, int len, char* response, int* response_len, int* handled,
                      int dryrun);
FLUID_IMPORT(fluid_synth_process)
int fluid_synth_process(fluid_synth_t* synth, int len, int nfx, float* fx[], int nout, float* out[]);

}  // extern "C"
