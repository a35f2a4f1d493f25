// The music's worker: the stream's own wasm (stream_exports.cpp: the stream, its output and the
// synthesizer's two channel sets) renders the music well ahead of the listener, through the
// FluidSynth that js-synthesizer ships for the browser, and hands it in pieces to the schedule on
// the page (music_schedule.js), which has the graph play them. The player in the page sends the
// files, the stream's calls and the context's state; the stream's outcomes go back to it. The
// schedule says how far the graph has got and hands each piece's buffer back to be filled again.

// FluidSynth's script declares its names in this scope's globals (run, start and the like): this
// worker's own stay in a scope of their own. The build declares the music's facts
// (powaponMusicFacts) in front of it.
(() => {
  // The rate the music is rendered at; a context at another rate hears it resampled by the graph.
  const musicRate = powaponMusicFacts.rate;
  // The largest render FluidSynth is asked for: the stream's longest piece.
  const mostFrames = powaponMusicFacts.mostFrames;
  // A splice is placed this far (12 ms) past where the graph is thought to be, so that it usually
  // reaches the schedule before the graph does and cuts the sound there exactly.
  const spliceLeadFrames = 256;

  let fluid;
  let music = null;
  let schedule = null;
  let ended = false;
  const calls = [];
  const buffers = [];
  // Where the graph's listener was when the schedule last said, and when that was heard of here;
  // whether the context runs, so that the listener moves on from there.
  const listener = { upTo: 0, time: 0, running: false };
  let frame = 0;  // the context frame of the schedule's last word
  // Counts the losses: what the schedule said before the last one counts frames of the stream before.
  let epoch = 0;
  let callsDone = 0;
  let told = { due: -1, rest: -1, call: -1 };
  let rendering = false;
  // The SoundFonts as they come, each with the tunes it holds all of (null: every tune), and the files
  // of those loaded. The tunes that the loaded fonts hold all of: undefined before the first, null
  // once they hold every tune or no more can come. Why the font for every tune could not be had.
  const fonts = [];
  let fontFiles = 0;
  let heldTunes;
  let lacking = null;
  let openTune = null;
  // Whether the page has been asked for the SoundFonts after the first; where the first piece with
  // frames ends: once the graph has played it, the music has sounded.
  let askedForFonts = false;
  let sounded = null;

  // FluidSynth's runtime, from its script's text: its Module is the global that the script declares,
  // so one set up before it runs is the one it uses.
  function loadFluid(source) {
    return new Promise((resolve, reject) => {
      self.Module = {
        onAbort: (what) => reject(new Error(`FluidSynth stopped: ${what}`)),
        onRuntimeInitialized: () => resolve(),
      };
      const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      try {
        importScripts(url);
      } finally {
        URL.revokeObjectURL(url);
      }
      fluid = self.Module;
      if (fluid.calledRun) resolve();
    });
  }

  // The adapters of FluidSynth's functions that take a pointer: the same arguments, with what a
  // pointer points at copied into FluidSynth's memory and back. Every other function that the
  // stream's wasm imports (fluidsynth_imports.h) is FluidSynth's own, passed straight on.
  function fluidAdapters(memory) {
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
    return {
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
        for (const [plane, at] of placed) {
          fluid.HEAPF32.set(samples.subarray(plane >> 2, (plane >> 2) + frames), at >> 2);
        }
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

  // What the stream's wasm imports, each by its name: FluidSynth's functions (through their adapters
  // where they take a pointer), the stream's outcomes, and what the C library asks of its system only
  // when it gives up. An import that nothing here provides stops the music before it starts.
  function importsOf(module, memory) {
    const provided = {
      fluidsynth: fluidAdapters(memory),
      host: {
        outcome: (playId, failed) => postMessage({ type: 'outcome', playId, failed, frame }),
      },
      env: { emscripten_notify_memory_growth: () => {} },
      wasi_snapshot_preview1: {
        proc_exit: () => {
          throw new Error('the music stopped');
        },
        fd_write: (fd, vectors, count, written) => {
          const words = new Uint32Array(memory.buffer);
          let said = '';
          let total = 0;
          for (let i = 0; i < count; ++i) {
            const [at, length] = words.subarray((vectors >> 2) + 2 * i, (vectors >> 2) + 2 * i + 2);
            said += new TextDecoder().decode(new Uint8Array(memory.buffer, at, length));
            total += length;
          }
          if (said.trim()) console.error("the music's module:", said.trim());
          words[written >> 2] = total;
          return 0;
        },
      },
    };
    const imports = {};
    for (const { module: from, name } of WebAssembly.Module.imports(module)) {
      const found = provided[from]?.[name] ?? (from === 'fluidsynth' ? fluid['_' + name] : undefined);
      if (typeof found !== 'function') throw new Error(`the music's module imports ${from}.${name}, which is missing`);
      (imports[from] ??= {})[name] = found;
    }
    return imports;
  }

  let fluidReady = null;
  let moduleBytes = null;

  async function start() {
    try {
      await fluidReady;
      let memory = null;
      const module = await WebAssembly.compile(await moduleBytes);
      const instance = await WebAssembly.instantiate(module, importsOf(module, { get buffer() { return memory.buffer; } }));
      if (ended) return;
      memory = instance.exports.memory;
      instance.exports._initialize();
      instance.exports.music_create();
      music = instance.exports;
      run();
    } catch (error) {
      failed(error);
    }
  }

  // The music cannot go on: the page fails the waiting play and logs why.
  function failed(error) {
    music = null;
    postMessage({ type: 'failed', reason: String(error) });
  }

  // Hands `bytes` to the stream's wasm, where the next call finds them.
  function receiveBytes(bytes) {
    const at = music.music_receive(bytes.length);
    new Uint8Array(music.memory.buffer, at, bytes.length).set(bytes);
  }

  // The C string at `at` in the stream's memory, of ASCII.
  function text(at) {
    const heap = new Uint8Array(music.memory.buffer);
    let end = at;
    while (heap[end]) ++end;
    return String.fromCharCode(...heap.subarray(at, end));
  }

  // Loads a SoundFont that holds more than those loaded: the first attaches the synthesizer; a
  // later one is loaded into it, ahead of the others, and a later one that holds less is not needed.
  function load({ bytes, tunes }) {
    if (heldTunes === null) return;
    const first = heldTunes === undefined;
    let reason;
    try {
      if (!bytes) throw new Error('no SoundFont');
      fontFiles += 1;
      const file = `/${fontFiles}.sf2`;
      fluid.FS.writeFile(file, new Uint8Array(bytes));
      receiveBytes(Uint8Array.from(file, (c) => c.charCodeAt(0)));
      if (first ? music.music_attach() : music.music_add_font()) {
        heldTunes = tunes;
        return;
      }
      reason = text(music.music_failure());
    } catch (error) {
      reason = String(error);
      if (first) music.music_fail();
    }
    if (first) {
      heldTunes = null;
      postMessage({ type: 'font-failed', reason });
    } else {
      lacking = reason;
    }
  }

  // The tune open has a preset that the SoundFonts loaded lack: its play waits for the next.
  function lacksPresets() {
    return openTune !== null && heldTunes !== null && !heldTunes?.includes(openTune);
  }

  // The calls in order, up to a play that waits for a SoundFont; when the font for every tune could
  // not be had, that play fails with the music.
  function run() {
    if (!music) return;
    try {
      for (const font of fonts.splice(0)) load(font);
      while (calls.length) {
        const call = calls[0];
        if (call.type === 'play' && lacksPresets()) {
          if (lacking === null) {
            askForFonts();
            break;
          }
          heldTunes = null;
          music.music_fail();
          postMessage({ type: 'font-failed', reason: lacking });
        }
        calls.shift();
        switch (call.type) {
          case 'open': openTune = call.name; receiveBytes(new Uint8Array(call.bytes)); music.music_open(); break;
          case 'close': openTune = null; music.music_close(); break;
          case 'play': music.music_play(call.playId); break;
          case 'stop': music.music_stop(); break;
          case 'answered': music.music_answered(call.playId); break;
          case 'lose': lose(); break;
        }
        if (call.call) callsDone = call.call;
      }
    } catch (error) {
      failed(error);
      return;
    }
    render();
  }

  // The graph stood still (the browser suspended the context): what was handed on is forgotten, the
  // schedule counts afresh from where the graph is, and the play under way starts again from its
  // beginning.
  function lose() {
    music.music_lose();
    epoch += 1;
    schedule.postMessage({ type: 'lose', epoch });
    sounded = null;
    listener.upTo = 0;
    listener.time = performance.now();
    told = { due: -1, rest: -1, call: -1 };
  }

  // Where the graph's listener is now, at best guess.
  function listenerNow() {
    const since = listener.running ? ((performance.now() - listener.time) * musicRate) / 1000 : 0;
    return Math.floor(listener.upTo + since);
  }

  // One piece at a time, each in a task of its own, so that a call that comes meanwhile is heard
  // after one piece at most.
  function render() {
    if (rendering || !music || ended) return;
    rendering = true;
    setTimeout(renderPiece, 0);
  }

  function renderPiece() {
    rendering = false;
    if (!music || ended) return;
    try {
      if (music.music_render(listenerNow() + spliceLeadFrames)) {
        handOn();
        render();
      }
      tell();
    } catch (error) {
      failed(error);
    }
  }

  function handOn() {
    const frames = music.music_piece_frames();
    let samples = null;
    if (frames > 0) {
      samples = buffers.pop() ?? new Float32Array(2 * music.music_piece_room());
      const at = music.music_piece() >> 2;
      samples.set(new Float32Array(music.memory.buffer, 4 * at, 2 * frames));
    }
    const splice = !!music.music_piece_splice();
    const piece = { type: 'piece', at: music.music_piece_at(), frames, splice, lead: spliceLeadFrames, samples };
    if (frames > 0) sounded ??= piece.at + frames;
    schedule.postMessage(piece, samples ? [samples.buffer] : []);
  }

  // The schedule is told where to say the graph has reached next, and where nothing more can sound.
  function tell() {
    const due = music.music_due();
    if (due !== told.due) schedule.postMessage({ type: 'due', at: due });
    const rest = music.music_rest();
    if (rest !== told.rest || (rest >= 0 && callsDone !== told.call)) {
      schedule.postMessage({ type: 'rest', at: rest, call: callsDone });
    }
    told = { due, rest, call: callsDone };
  }

  // The page fetches the SoundFonts after the first once the music has sounded, or once a play
  // waits for them, so that they do not share the link with what the first sound needs.
  function askForFonts() {
    if (askedForFonts) return;
    askedForFonts = true;
    postMessage({ type: 'more-fonts' });
  }

  function played(message) {
    if (message.samples) buffers.push(message.samples);
    if (message.epoch !== epoch) return;
    if (sounded !== null && message.upTo >= sounded) askForFonts();
    listener.upTo = message.upTo;
    listener.time = performance.now();
    frame = message.frame;
    if (!music) return;
    try {
      music.music_heard(message.upTo);
    } catch (error) {
      failed(error);
      return;
    }
    render();
    tell();
  }

  function end() {
    ended = true;
    if (music) music.music_destroy();
    music = null;
    schedule?.close();
    close();
  }

  self.onmessage = ({ data }) => {
    switch (data.type) {
      case 'start':
        schedule = data.port;
        schedule.onmessage = ({ data: message }) => played(message);
        listener.running = data.running;
        listener.time = performance.now();
        break;
      case 'synth':
        try {
          fluidReady = loadFluid(data.source);
        } catch (error) {
          fluidReady = Promise.reject(error);
        }
        fluidReady.catch(() => {});
        if (moduleBytes) start();
        break;
      case 'module':
        moduleBytes = data.bytes;
        if (fluidReady) start();
        break;
      case 'context':
        listener.upTo = listenerNow();
        listener.time = performance.now();
        listener.running = data.running;
        break;
      case 'end':
        end();
        break;
      case 'font':
        fonts.push(data);
        run();
        break;
      default:
        calls.push(data);
        run();
    }
  };
})();
