// A recorder on the music's graph: everything the music's node hands to the AudioContext, kept in
// the page with the context frame where each piece began, and the outcomes its schedule reports.

import { musicFacts } from './music_facts.mjs';

// An init script: the music's output node (the first node of the page's own that it connects to
// a destination) and its context, kept in window.powaponMusic as the page makes them, its worker in
// window.powaponMusicWorker, and the outcomes the worker reports to the page (each with the frame of
// the schedule's that told it), in window.powaponMusicEvents.
export function captureMusicNode() {
  window.powaponMusicEvents = [];
  const OriginalWorker = window.Worker;
  if (OriginalWorker) {
    window.Worker = class extends OriginalWorker {
      constructor(url, options) {
        super(url, options);
        window.powaponMusicWorker = this;
        this.addEventListener('message', ({ data }) => {
          if (data.type === 'outcome') window.powaponMusicEvents.push({ ...data, time: performance.now() });
        });
      }
    };
  }
  if (!window.AudioNode) return;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !this.powaponTest && !window.powaponMusic) {
      window.powaponMusic = { node: this, context: this.context };
    }
    return connect.call(this, target, ...rest);
  };
}

// The recorder hands on what it heard in pieces of this many frames.
const kTapFrames = 8192;

const tapProcessor = `
class PowaponTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.left = new Float32Array(${kTapFrames});
    this.right = new Float32Array(${kTapFrames});
    this.filled = 0;
    this.start = 0;
  }
  process(inputs) {
    const [left, right] = inputs[0];
    if (this.filled === 0) this.start = currentFrame;
    const frames = ${musicFacts.quantumFrames};
    // A node that is gone leaves the input without channels: silence.
    this.left.fill(0, this.filled, this.filled + frames);
    this.right.fill(0, this.filled, this.filled + frames);
    if (left) this.left.set(left, this.filled);
    if (right) this.right.set(right, this.filled);
    this.filled += frames;
    if (this.filled === this.left.length) {
      this.port.postMessage({ start: this.start, left: this.left, right: this.right });
      this.left = new Float32Array(${kTapFrames});
      this.right = new Float32Array(${kTapFrames});
      this.filled = 0;
    }
    return true;
  }
}
registerProcessor('powapon-tap', PowaponTap);
`;

// Starts recording the music node of the running program (or of the music's own test page);
// resolves with the context's rate.
export async function startTap(page) {
  await page.waitForFunction(() => !!window.powaponMusic?.node, null, {
    timeout: 30000,
  });
  return page.evaluate(async (source) => {
    const { node, context } = window.powaponMusic;
    // A tap of an earlier launch records no more.
    if (window.powaponTap) {
      window.powaponTap.tap.port.onmessage = null;
      window.powaponTap.tap.disconnect();
    }
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    await context.audioWorklet.addModule(url);
    const tap = new AudioWorkletNode(context, 'powapon-tap', {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      channelCount: 2,
      channelCountMode: 'explicit',
    });
    const mute = new GainNode(context, { gain: 0 });
    mute.powaponTest = true;
    tap.connect(mute).connect(context.destination);
    node.connect(tap);
    const record = { pieces: [], tap };
    window.powaponTap = record;
    tap.port.onmessage = (event) => record.pieces.push(event.data);
    return context.sampleRate;
  }, tapProcessor);
}

// The context frame now (the start of the quantum the graph renders next).
export function contextFrame(page) {
  return page.evaluate(() => {
    const { context } = window.powaponMusic;
    return Math.round(context.currentTime * context.sampleRate);
  });
}

// Waits until the recording reaches the context frame, or the context stands still (nothing more
// can be recorded then); returns it from its first frame on as { start, left, right }
// (Float32Arrays). Frames the graph skipped (its clock moved on without rendering them, as Chromium's
// does when its audio thread falls behind) are silence.
export async function recording(page, untilFrame, timeout = 120000) {
  await page.waitForFunction((until) => {
    const pieces = window.powaponTap.pieces;
    if (window.powaponMusic.context.state !== 'running') return true;
    const last = pieces[pieces.length - 1];
    return last && last.start + last.left.length >= until;
  }, untilFrame, { timeout, polling: 100 });
  const { start, left, right } = await page.evaluate(() => {
    const pieces = window.powaponTap.pieces;
    const first = pieces.length ? pieces[0].start : 0;
    const last = pieces[pieces.length - 1];
    const frames = last ? last.start + last.left.length - first : 0;
    const join = (side) => {
      const all = new Float32Array(frames);
      for (const piece of pieces) all.set(piece[side], piece.start - first);
      return Array.from(all);
    };
    return { start: first, left: join('left'), right: join('right') };
  });
  return { start, left: Float32Array.from(left), right: Float32Array.from(right) };
}

// Waits until the recording holds a sample louder than -80 dB at or after the context frame `from`,
// as a slow machine may start the music well after its node is made; resolves with its frame.
export async function firstSound(page, from, timeout = 60000) {
  const found = await page
    .waitForFunction(
      (from) => {
        const tap = window.powaponTap;
        if (tap.searchedFrom !== from) Object.assign(tap, { searchedFrom: from, searched: 0 });
        for (; tap.searched < tap.pieces.length; ++tap.searched) {
          const { start, left, right } = tap.pieces[tap.searched];
          for (let i = Math.max(0, from - start); i < left.length; ++i) {
            if (Math.abs(left[i]) > 1e-4 || Math.abs(right[i]) > 1e-4) return { frame: start + i };
          }
        }
        return false;
      },
      from,
      { timeout, polling: 100 },
    )
    .catch((error) => {
      throw new Error(`the music's node gave no sound within ${timeout / 1000} s`, { cause: error });
    });
  return found.frame;
}
