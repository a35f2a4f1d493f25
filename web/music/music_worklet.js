// The music's AudioWorkletProcessor: the worklet's own wasm (worklet_stream.cpp: the stream, its
// output and the synthesizer's two channel sets) renders each render quantum through the FluidSynth
// that js-synthesizer ships for the browser, loaded into this scope after this script. The player in
// the page sends the stream's wasm, the SoundFont and its calls; the stream's outcomes go back.

// FluidSynth's runtime (libfluidsynth-2.4.6.js) leaves its module in
// AudioWorkletGlobalScope.wasmModule while its wasm is still loading: it is met there, so that a
// runtime that stops for good (its wasm cannot be had, or traps as it starts) is heard of too.
let fluid;
const fluidReady = new Promise((resolve, reject) => {
  Object.defineProperty(AudioWorkletGlobalScope, 'wasmModule', {
    configurable: true,
    get: () => fluid,
    set: (module) => {
      fluid = module;
      module.onAbort = (what) => reject(new Error(`FluidSynth stopped: ${what}`));
      const initialized = module.onRuntimeInitialized;
      module.onRuntimeInitialized = () => {
        initialized?.();
        resolve();
      };
      if (module.calledRun) resolve();
    },
  });
});
fluidReady.catch(() => {});
// The rate the music is rendered at; a context at another rate hears it resampled.
const musicRate = 22050;
// One SoundFont file for every node of the page: each launch makes a node of its own.
const soundFontFile = '/default-GM.sf2';
// The largest render FluidSynth is asked for: the stream's longest piece.
const mostFrames = 4096;

// FluidSynth's functions as the stream's wasm imports them: the same arguments, with what a
// pointer points at copied into FluidSynth's memory and back.
function fluidImports(memory) {
  const scratch = { at: 0, size: 0 };
  const room = (size) => {
    if (scratch.size < size) {
      if (scratch.at) fluid._free(scratch.at);
      scratch.at = fluid._malloc(size);
      scratch.size = size;
    }
    return scratch.at;
  };
  const bytes = (at, length) => new Uint8Array(memory.buffer, at, length);
  const cString = (at) => {
    const heap = new Uint8Array(memory.buffer);
    let end = at;
    while (heap[end]) ++end;
    return heap.subarray(at, end + 1);
  };
  const withBytes = (from, call) => {
    const copy = fluid._malloc(from.length);
    fluid.HEAPU8.set(from, copy);
    try {
      return call(copy);
    } finally {
      fluid._free(copy);
    }
  };
  const passed = {};
  for (const name of ['new_fluid_settings', 'delete_fluid_settings', 'new_fluid_synth', 'delete_fluid_synth',
    'fluid_synth_noteon', 'fluid_synth_noteoff', 'fluid_synth_key_pressure', 'fluid_synth_cc',
    'fluid_synth_program_change', 'fluid_synth_channel_pressure', 'fluid_synth_pitch_bend',
    'fluid_synth_pitch_wheel_sens', 'fluid_synth_bank_select', 'fluid_synth_all_sounds_off',
    'fluid_synth_set_channel_type', 'fluid_synth_get_channel_preset', 'fluid_preset_get_banknum',
    'fluid_synth_get_active_voice_count']) {
    passed[name] = fluid['_' + name];
  }
  return {
    ...passed,
    fluid_set_log_function: (level) => {
      fluid._fluid_set_log_function(level, 0, 0);
      return 0;
    },
    fluid_settings_setnum: (settings, name, value) =>
      withBytes(cString(name), (copy) => fluid._fluid_settings_setnum(settings, copy, value)),
    fluid_settings_setint: (settings, name, value) =>
      withBytes(cString(name), (copy) => fluid._fluid_settings_setint(settings, copy, value)),
    fluid_synth_sfload: (synth, name, reset) =>
      withBytes(cString(name), (copy) => fluid._fluid_synth_sfload(synth, copy, reset)),
    fluid_synth_sysex: (synth, data, length, response, responseLength, handled, dryRun) =>
      withBytes(bytes(data, length), (copy) => fluid._fluid_synth_sysex(synth, copy, length, 0, 0, 0, dryRun)),
    fluid_synth_get_program: (synth, channel, font, bank, preset) => {
      const out = room(12);
      const result = fluid._fluid_synth_get_program(synth, channel, out, out + 4, out + 8);
      const values = new Int32Array(memory.buffer);
      const got = fluid.HEAP32.subarray(out >> 2, (out >> 2) + 3);
      values[font >> 2] = got[0];
      values[bank >> 2] = got[1];
      values[preset >> 2] = got[2];
      return result;
    },
    // The effects' buffers are the dry ones of their set: each distinct buffer is copied once, so
    // FluidSynth mixes into one buffer what it mixes into one buffer here.
    fluid_synth_process: (synth, frames, effectsCount, effects, dryCount, dry) => {
      const pointers = new Uint32Array(memory.buffer);
      const effectsPlanes = Array.from(pointers.subarray(effects >> 2, (effects >> 2) + effectsCount));
      const dryPlanes = Array.from(pointers.subarray(dry >> 2, (dry >> 2) + dryCount));
      const planes = [...new Set([...effectsPlanes, ...dryPlanes])];
      const tables = 4 * (effectsCount + dryCount);
      const base = room(tables + 4 * planes.length * Math.max(frames, mostFrames));
      const placed = new Map(planes.map((plane, i) => [plane, base + tables + 4 * i * frames]));
      let samples = new Float32Array(memory.buffer);
      for (const [plane, at] of placed) fluid.HEAPF32.set(samples.subarray(plane >> 2, (plane >> 2) + frames), at >> 2);
      const table = fluid.HEAPU32;
      effectsPlanes.forEach((plane, i) => { table[(base >> 2) + i] = placed.get(plane); });
      dryPlanes.forEach((plane, i) => { table[(base >> 2) + effectsCount + i] = placed.get(plane); });
      const result = fluid._fluid_synth_process(synth, frames, effectsCount, base, dryCount, base + 4 * effectsCount);
      samples = new Float32Array(memory.buffer);
      for (const [plane, at] of placed) samples.set(fluid.HEAPF32.subarray(at >> 2, (at >> 2) + frames), plane >> 2);
      return result;
    },
  };
}

class PowaponMusic extends AudioWorkletProcessor {
  constructor() {
    super();
    this.calls = [];
    this.music = null;
    this.silent = true;
    this.ended = false;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'module') {
      this.load(message.bytes);
    } else if (message.type === 'end') {
      this.end();
    } else {
      this.calls.push(message);
      this.run();
    }
  }

  async load(bytes) {
    try {
      await fluidReady;
      let memory = null;
      const imports = {
        fluidsynth: fluidImports({ get buffer() { return memory.buffer; } }),
        host: {
          outcome: (playId, failed) => this.port.postMessage({ type: 'outcome', playId, failed, frame: currentFrame }),
        },
        wasi_snapshot_preview1: { proc_exit: () => { throw new Error('the music stopped'); } },
      };
      const module = await WebAssembly.compile(bytes);
      // What the C library would only use to say it gave up.
      for (const { module: from, name } of WebAssembly.Module.imports(module)) {
        imports[from] ??= {};
        imports[from][name] ??= () => 0;
      }
      const instance = await WebAssembly.instantiate(module, imports);
      if (this.ended) return;
      memory = instance.exports.memory;
      instance.exports._initialize();
      instance.exports.music_create();
      this.music = instance.exports;
      this.run();
    } catch (error) {
      this.failed(error);
    }
  }

  // The music cannot go on: the page fails the waiting play and logs why.
  failed(error) {
    this.music = null;
    this.port.postMessage({ type: 'failed', reason: String(error) });
  }

  // Hands `bytes` to the stream's wasm, where the next call finds them.
  receiveBytes(bytes) {
    const at = this.music.music_receive(bytes.length);
    new Uint8Array(this.music.memory.buffer, at, bytes.length).set(bytes);
  }

  run() {
    if (!this.music) return;
    try {
      for (const call of this.calls.splice(0)) {
        switch (call.type) {
          case 'open': this.receiveBytes(new Uint8Array(call.bytes)); this.music.music_open(); break;
          case 'close': this.music.music_close(); break;
          case 'play': this.music.music_play(call.playId); break;
          case 'stop': this.music.music_stop(); break;
          case 'answered': this.music.music_answered(call.playId); break;
          case 'font': this.attach(call.bytes); break;
          case 'lose': this.lose(); break;
        }
      }
    } catch (error) {
      this.failed(error);
    }
    this.silent = false;
  }

  // The graph stood still (the context was suspended): what was handed on before is forgotten, and
  // the play under way starts again from its beginning.
  lose() {
    this.music.music_lose();
    this.piece = null;
  }

  attach(bytes) {
    let reason;
    try {
      if (!bytes) throw new Error('no SoundFont');
      if (!fluid.FS.analyzePath(soundFontFile).exists) fluid.FS.writeFile(soundFontFile, new Uint8Array(bytes));
      this.receiveBytes(Uint8Array.from(soundFontFile, (c) => c.charCodeAt(0)));
      if (this.music.music_attach()) return;
      reason = this.text(this.music.music_failure());
    } catch (error) {
      reason = String(error);
      this.music.music_fail();
    }
    this.port.postMessage({ type: 'font-failed', reason });
  }

  // The C string at `at` in the stream's memory, of ASCII (this scope has no TextDecoder).
  text(at) {
    const heap = new Uint8Array(this.music.memory.buffer);
    let end = at;
    while (heap[end]) ++end;
    return String.fromCharCode(...heap.subarray(at, end));
  }

  end() {
    this.ended = true;
    if (this.music) this.music.music_destroy();
    this.music = null;
    this.port.close();
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.music) {
      try {
        if (sampleRate === musicRate) this.pull(left, right);
        else this.resample(left, right);
        return true;
      } catch (error) {
        this.failed(error);
      }
    }
    left.fill(0);
    right.fill(0);
    return !this.ended;
  }

  // The stream's next frames, as many as the planes hold (at most a render quantum); nothing is
  // asked of the stream while it is silent and no call came.
  pull(left, right) {
    if (this.silent) {
      left.fill(0);
      right.fill(0);
      return;
    }
    const frames = left.length;
    this.silent = !this.music.music_pull(frames);
    const planes = this.music.music_planes() >> 2;
    const samples = new Float32Array(this.music.memory.buffer);
    left.set(samples.subarray(planes, planes + frames));
    right.set(samples.subarray(planes + 128, planes + 128 + frames));
  }

  // The stream at the context's rate, read between its frames in straight lines. `at` is where the
  // next frame falls in the last piece pulled, where -1 is the last frame of the piece before.
  resample(left, right) {
    if (!this.piece) {
      this.piece = { left: new Float32Array(128), right: new Float32Array(128), at: 127, before: [0, 0] };
    }
    const piece = this.piece;
    const step = musicRate / sampleRate;
    for (let i = 0; i < left.length; ++i) {
      if (piece.at >= 127) {
        piece.before = [piece.left[127], piece.right[127]];
        this.pull(piece.left, piece.right);
        piece.at -= 128;
      }
      const whole = Math.floor(piece.at);
      const part = piece.at - whole;
      const left0 = whole < 0 ? piece.before[0] : piece.left[whole];
      const right0 = whole < 0 ? piece.before[1] : piece.right[whole];
      left[i] = left0 + (piece.left[whole + 1] - left0) * part;
      right[i] = right0 + (piece.right[whole + 1] - right0) * part;
      piece.at += step;
    }
  }
}

registerProcessor('powapon-music', PowaponMusic);
