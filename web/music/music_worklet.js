// The music's AudioWorkletProcessor: it plays what the music's worker (music_worker.js) rendered
// ahead, copying it out quantum by quantum (resampled where the context runs at another rate), and
// tells the worker how far its listener has got: each piece's buffer goes back once it has played,
// and the spot the worker asked to hear of is reported as soon as it is passed. The page hands it
// its channel to the worker and is told once nothing can sound any more. The build declares the
// music's facts (powaponMusicFacts) in front of it.

// The rate the music is rendered at.
const musicRate = powaponMusicFacts.rate;
// The most pieces held at once: the worker keeps some three seconds ahead, in pieces of 8192 frames
// (and a first one of 2048 after each splice).
const mostPieces = 32;
// Once nothing can sound, the page may suspend the context once the last sound louder than this
// was handed on as long ago as the last notes ring out (2 s).
const quietFrames = powaponMusicFacts.ringOutFrames;
const quietLevel = 1e-4;

class PowaponMusic extends AudioWorkletProcessor {
  constructor() {
    super();
    // The pieces held, in order, in a ring: each { at, frames, samples } with `at` counted as `played`.
    this.pieces = Array.from({ length: mostPieces }, () => ({ at: 0, frames: 0, samples: null }));
    this.head = 0;
    this.count = 0;
    // Where the next frame handed on falls, in frames of the music's rate since the start, and what
    // a position of the worker's stream is here: the stream's position plus `offset`.
    this.played = 0;
    this.offset = 0;
    // The worker's count of the times the stream started again at 0, told with every position.
    this.epoch = 0;
    this.due = -1;
    this.rest = null;
    this.loudUntil = 0;
    this.worker = null;
    this.ended = false;
    this.port.onmessage = ({ data }) => {
      if (data.type === 'channel') {
        this.worker = data.port;
        this.worker.onmessage = ({ data: message }) => this.receive(message);
      } else if (data.type === 'end') {
        this.ended = true;
        this.worker?.close();
      }
    };
  }

  receive(message) {
    switch (message.type) {
      case 'piece': this.take(message); break;
      case 'due': this.due = message.at < 0 ? -1 : message.at + this.offset; break;
      case 'rest':
        this.rest = message.at < 0 ? null : { at: message.at + this.offset, call: message.call, told: false };
        break;
      case 'lose':
        this.dropFrom(-Infinity);
        this.epoch = message.epoch;
        this.offset = Math.ceil(this.played);
        this.due = -1;
        this.rest = null;
        break;
    }
  }

  // A splice drops what is held from its first frame on. The worker places it a little (`lead`)
  // past where it thinks the listener is; where it thought wrong, the splice is moved to where the
  // listener is, or to `lead` past it, and where nothing is held it is heard at once.
  take({ at, frames, splice, lead, samples }) {
    let from = at + this.offset;
    if (splice) {
      // The stream's positions move with the splice.
      const now = Math.ceil(this.played);
      const spliced = this.count === 0 ? now : Math.min(Math.max(from, now), now + lead);
      this.offset += spliced - from;
      if (this.due >= 0) this.due += spliced - from;
      from = spliced;
      this.dropFrom(from);
      this.rest = null;
    }
    if (frames === 0) {
      if (samples) this.handBack(samples);
      return;
    }
    if (this.count === mostPieces) {
      this.handBack(samples);
      return;
    }
    const piece = this.pieces[(this.head + this.count) % mostPieces];
    piece.at = from;
    piece.frames = frames;
    piece.samples = samples;
    this.count += 1;
    this.rest = null;
  }

  // Everything held from `from` on is dropped, and its buffers go back.
  dropFrom(from) {
    while (this.count > 0) {
      const last = this.pieces[(this.head + this.count - 1) % mostPieces];
      if (last.at + last.frames <= from) break;
      if (last.at < from) {
        last.frames = from - last.at;
        break;
      }
      this.handBack(last.samples);
      last.samples = null;
      this.count -= 1;
    }
  }

  handBack(samples) {
    const played = { type: 'played', upTo: this.heard(), epoch: this.epoch, frame: currentFrame, samples };
    this.worker?.postMessage(played, [samples.buffer]);
  }

  // The stream's position of the next frame to be handed on.
  heard() {
    return Math.floor(this.played) - this.offset;
  }

  // The sample of `channel` at `position`; 0 where nothing is held.
  sample(position, channel) {
    for (let k = 0; k < this.count; ++k) {
      const piece = this.pieces[(this.head + k) % mostPieces];
      if (position < piece.at) return 0;
      if (position < piece.at + piece.frames) return piece.samples[2 * (position - piece.at) + channel];
    }
    return 0;
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.ended) {
      left.fill(0);
      right.fill(0);
      return false;
    }
    if (this.count === 0) {
      left.fill(0);
      right.fill(0);
      this.played += (left.length * musicRate) / sampleRate;
    } else if (sampleRate === musicRate) {
      this.copy(left, right);
    } else {
      this.resample(left, right);
    }
    this.passOn();
    return true;
  }

  // The quantum's frames straight from the pieces that hold them, silence where none does.
  copy(left, right) {
    const start = this.played;
    let i = 0;
    for (let k = 0; k < this.count && i < left.length; ++k) {
      const piece = this.pieces[(this.head + k) % mostPieces];
      const end = Math.min(left.length, piece.at + piece.frames - start);
      if (end <= i) continue;
      const from = Math.min(Math.max(piece.at - start, i), left.length);
      left.fill(0, i, from);
      right.fill(0, i, from);
      const samples = piece.samples;
      for (let j = from, at = 2 * (start + from - piece.at); j < end; ++j, at += 2) {
        const l = samples[at];
        const r = samples[at + 1];
        left[j] = l;
        right[j] = r;
        if (l > quietLevel || l < -quietLevel || r > quietLevel || r < -quietLevel) this.loudUntil = start + j + 1;
      }
      i = end;
    }
    left.fill(0, i);
    right.fill(0, i);
    this.played += left.length;
  }

  // The stream at the context's rate, read between its frames in straight lines.
  resample(left, right) {
    const step = musicRate / sampleRate;
    for (let i = 0; i < left.length; ++i) {
      const whole = Math.floor(this.played);
      const part = this.played - whole;
      const left0 = this.sample(whole, 0);
      const right0 = this.sample(whole, 1);
      left[i] = left0 + (this.sample(whole + 1, 0) - left0) * part;
      right[i] = right0 + (this.sample(whole + 1, 1) - right0) * part;
      if (Math.abs(left[i]) > quietLevel || Math.abs(right[i]) > quietLevel) this.loudUntil = whole + 1;
      this.played += step;
    }
  }

  // The pieces played go back, the spot asked for is reported, and the page hears when nothing
  // more can sound.
  passOn() {
    const position = Math.floor(this.played);
    while (this.count > 0) {
      const piece = this.pieces[this.head];
      if (piece.at + piece.frames > position) break;
      const { samples } = piece;
      piece.samples = null;
      this.head = (this.head + 1) % mostPieces;
      this.count -= 1;
      this.handBack(samples);
    }
    if (this.due >= 0 && position >= this.due) {
      this.due = -1;
      const reached = { type: 'played', upTo: this.heard(), epoch: this.epoch, frame: currentFrame, samples: null };
      this.worker?.postMessage(reached);
    }
    const rest = this.rest;
    if (rest && !rest.told && this.count === 0 && position >= rest.at && position >= this.loudUntil + quietFrames) {
      rest.told = true;
      this.port.postMessage({ type: 'rested', call: rest.call });
    }
  }
}

registerProcessor('powapon-music', PowaponMusic);
