// The music's schedule on the page's AudioContext: it plays what the music's worker
// (music_worker.js) rendered ahead, each piece from an AudioBufferSourceNode started where the piece
// before it ends, and tells the worker how far the graph has got: as each piece comes (its buffer
// goes back at once), once each has played, and as soon as the spot the worker asked to hear of is
// passed. The graph plays the pieces on its own thread, at the context's rate; the page only wakes
// a few times a second. The build declares the music's facts (powaponMusicFacts) in front of it.

// The rate the music is rendered at.
const musicRate = powaponMusicFacts.rate;
// Once nothing can sound, the page may suspend the context once the last sound louder than this
// was heard as long ago as the last notes ring out (2 s).
const quietFrames = powaponMusicFacts.ringOutFrames;
const quietLevel = 1e-4;
// How often the graph is looked at as the spot asked for nears.
const watchMs = 2;

export class MusicSchedule {
  // `worker` is the port to the worker; `rested(call)` hears that nothing can sound after the
  // player's call numbered `call`.
  constructor(context, worker, rested) {
    this.context = context;
    this.worker = worker;
    this.rested = rested;
    // Every piece plays into this node.
    this.output = context.createGain();
    this.output.connect(context.destination);
    // Positions count frames of the music's rate since the start; a position of the worker's stream
    // is the position here less `offset`.
    this.startFrame = this.contextFrame();
    this.offset = 0;
    // What the page sees of the graph moves on in steps of a few quanta, after the graph: a piece
    // is started no sooner than this past it, so that its first frame is usually met on time (one
    // that starts late still ends on time), and the spot the worker asked to hear of is watched for
    // closely from as far before it.
    this.graphAhead = Math.ceil(2 * (context.baseLatency || 0.01) * musicRate) + powaponMusicFacts.quantumFrames;
    // The pieces scheduled, in order: each { at, frames, source }.
    this.pieces = [];
    // The worker's count of the times the stream started again at 0, told with every position.
    this.epoch = 0;
    this.due = -1;
    this.rest = null;
    this.loudUntil = 0;
    this.timer = null;
    this.ended = false;
    worker.onmessage = ({ data }) => this.receive(data);
  }

  contextFrame() {
    return Math.round(this.context.currentTime * this.context.sampleRate);
  }

  // Where the graph is, as a position.
  played() {
    return ((this.contextFrame() - this.startFrame) * musicRate) / this.context.sampleRate;
  }

  // The context's time of a position.
  timeOf(position) {
    return (this.startFrame + (position * this.context.sampleRate) / musicRate) / this.context.sampleRate;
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
        this.offset = Math.ceil(this.played());
        this.due = -1;
        this.rest = null;
        break;
    }
    this.wake();
  }

  // A splice drops what is scheduled from its first frame on. The worker places it a little (`lead`)
  // past where it thinks the graph is; where it thought wrong, the splice is moved to the soonest
  // spot the graph can meet, or to `lead` past it, and where nothing is scheduled it is heard at once.
  take({ at, frames, splice, lead, samples }) {
    const soonest = Math.ceil(this.played()) + this.graphAhead;
    let from = at + this.offset;
    if (splice) {
      // The stream's positions move with the splice.
      const spliced = this.pieces.length === 0 ? soonest : Math.min(Math.max(from, soonest), soonest + lead);
      this.offset += spliced - from;
      if (this.due >= 0) this.due += spliced - from;
      from = spliced;
      this.dropFrom(from);
      this.rest = null;
    }
    if (frames > 0) {
      this.schedule(from, frames, samples, Math.max(0, soonest - from));
      this.rest = null;
    }
    if (samples) this.tell(samples);
  }

  // The piece's frames from `skip` on, which the graph has not yet passed.
  schedule(from, frames, samples, skip) {
    if (skip >= frames) return;
    const buffer = this.context.createBuffer(2, frames, musicRate);
    const left = buffer.getChannelData(0);
    const right = buffer.getChannelData(1);
    let loud = -1;
    for (let i = 0, at = 0; i < frames; ++i, at += 2) {
      const l = samples[at];
      const r = samples[at + 1];
      left[i] = l;
      right[i] = r;
      if (l > quietLevel || l < -quietLevel || r > quietLevel || r < -quietLevel) loud = i;
    }
    if (loud >= skip) this.loudUntil = Math.max(this.loudUntil, from + loud + 1);
    const source = this.context.createBufferSource();
    source.buffer = buffer;
    source.connect(this.output);
    source.start(this.timeOf(from + skip), skip / musicRate);
    source.stop(this.timeOf(from + frames));
    this.pieces.push({ at: from, frames, source });
  }

  // Everything scheduled from `from` on is dropped.
  dropFrom(from) {
    let dropped = false;
    while (this.pieces.length > 0) {
      const last = this.pieces[this.pieces.length - 1];
      if (last.at + last.frames <= from) break;
      dropped = true;
      if (last.at < from) {
        last.source.stop(this.timeOf(from));
        last.frames = from - last.at;
        break;
      }
      last.source.stop();
      last.source.disconnect();
      this.pieces.pop();
    }
    if (dropped) this.loudUntil = Math.min(this.loudUntil, Math.max(from, Math.ceil(this.played())));
  }

  // The worker hears where the graph is, with the buffer of a piece to fill again.
  tell(samples) {
    const upTo = Math.floor(this.played()) - this.offset;
    const played = { type: 'played', upTo, epoch: this.epoch, frame: this.contextFrame(), samples };
    this.worker.postMessage(played, samples ? [samples.buffer] : []);
  }

  // The pieces played are let go, the spot asked for is reported, and the page hears when nothing
  // more can sound; then the next of those moments is waited for.
  wake() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.ended) return;
    const position = Math.floor(this.played());
    const { pieces } = this;
    let passed = false;
    while (pieces.length > 0 && pieces[0].at + pieces[0].frames <= position) {
      pieces.shift().source.disconnect();
      passed = true;
    }
    if (this.due >= 0 && position >= this.due) {
      this.due = -1;
      passed = true;
    }
    if (passed) this.tell(null);
    const rest = this.rest;
    const quietFrom = rest && !rest.told && pieces.length === 0 ? Math.max(rest.at, this.loudUntil + quietFrames) : Infinity;
    if (position >= quietFrom) {
      rest.told = true;
      this.rested(rest.call);
    }
    const msTo = (next) => ((next - this.played()) * 1000) / musicRate;
    let wait = Math.min(pieces.length > 0 ? msTo(pieces[0].at + pieces[0].frames) : Infinity,
      quietFrom > position ? msTo(quietFrom) : Infinity);
    if (this.due >= 0) wait = Math.min(wait, Math.max(watchMs, msTo(this.due - this.graphAhead)));
    // The graph stands still while the context does: its statechange wakes this again.
    if (wait === Infinity || this.context.state !== 'running') return;
    this.timer = setTimeout(() => this.wake(), Math.max(1, wait));
  }

  // The player is gone: nothing more sounds.
  end() {
    this.ended = true;
    clearTimeout(this.timer);
    this.dropFrom(-Infinity);
    this.output.disconnect();
    this.worker.onmessage = null;
    this.worker.close();
  }
}
