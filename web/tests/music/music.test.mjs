// The music in Chromium, as the graph hands it on: the tune of the start heard, rounds that meet on
// time with each end reported as it is heard, a new tune heard at once, a stop or the end of the
// player silent, and every failure silent. RMS levels come from sox; positions are frames of the
// AudioContext, recorded by a tap on the music's node.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../browser/support/browser.mjs';
import { waitForFrames } from '../browser/support/frame_log.mjs';
import { siteDir } from '../browser/support/paths.mjs';
import { closeProgram, errorsOf, kButton, openDesktop, startProgram } from '../browser/support/program.mjs';
import { startServer } from '../browser/support/static_server.mjs';
import { musicFacts } from './music_facts.mjs';
import { startNullSink } from './null_sink.mjs';
import { midiFile, rmsDb } from './sound_files.mjs';
import { captureMusicNode, contextFrame, firstSound, recording, startTap } from './tap.mjs';

const buildDir = process.env.POWAPON_BUILD ?? join(siteDir, '..');
const harnessPage = process.env.POWAPON_MUSIC_HARNESS ?? 'web/music/tests/harness/index.html';
const kMusicRate = musicFacts.rate;
const kReportAheadFrames = musicFacts.reportAheadFrames;
const kSuccessful = 0;
const kAborted = 2;
const kFailure = 3;
const tuneOf = (name) => readFileSync(join(siteDir, 'app', 'dat', name));

// The site's SoundFont holds only what the shipped tunes play, so the tests' own tunes play notes of
// theirs. A round of one second: a marimba note of uu.mid at its start, then nothing.
const roundTune = midiFile({
  events: [
    { tick: 0, bytes: [0xc0, 12] },
    { tick: 0, bytes: [0x90, 72, 112] },
    { tick: 120, bytes: [0x80, 72, 0] },
  ],
  endTick: 960,
});
const kRoundSeconds = 1;
// A string note of 88.mid held for ten seconds, kept soft by the channel's volume.
const heldTune = midiFile({
  events: [
    { tick: 0, bytes: [0xc0, 48] },
    { tick: 0, bytes: [0xb0, 7, 25] },
    { tick: 0, bytes: [0x90, 60, 88] },
    { tick: 9600, bytes: [0x80, 60, 0] },
  ],
  endTick: 9600,
});

// An init script: a browser whose AudioContext runs only at its own rate.
function contextAtItsOwnRate() {
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(options = {}) {
      if (options.sampleRate) throw new DOMException('no such rate', 'NotSupportedError');
      super(options);
    }
  };
}
// An init script: a browser without Web Audio.
function withoutWebAudio() {
  delete window.AudioContext;
  delete window.webkitAudioContext;
}

let siteServer;
let buildServer;
let sink;
before(async () => {
  [siteServer, buildServer, sink] = await Promise.all([startServer(siteDir), startServer(buildDir), startNullSink()]);
  // The browsers play into the null sink.
  process.env.PULSE_SERVER = sink.server;
});
after(() => Promise.all([siteServer.stop(), buildServer.stop(), sink.stop()]));

// A browser page whose pages the servers give these init scripts.
async function browserIn(t, initScripts = []) {
  for (const server of [siteServer, buildServer]) server.initScripts = [captureMusicNode, ...initScripts];
  const browser = await launchBrowser();
  t.after(() => browser.close());
  return browser.page;
}

// The music's own page with a player on these tunes; with `tap`, recorded from the start. `held`
// names the music's files the server holds back, each until the test releases it.
async function harnessIn(t, tunes, { initScripts = [], held = [], tap = true } = {}) {
  const page = await browserIn(t, initScripts);
  page.held = Object.fromEntries(held.map((file) => [file, buildServer.hold(`music/${file}`)]));
  t.after(() => Object.values(page.held).forEach((hold) => hold.end()));
  await page.goto(buildServer.url + harnessPage);
  const arrays = Object.fromEntries(Object.entries(tunes).map(([name, bytes]) => [name, [...bytes]]));
  await page.evaluate((tunes) => (window.harness.tunes = tunes, true), arrays);
  // The click starts the player, in a gesture as a visitor's start is.
  await page.click('#start');
  page.rate = await page.evaluate(() => window.harness.started);
  if (tap) await startTap(page);
  return page;
}

// PlayMusic(name); the context frame it was called at. A tune's play wakes a context that rests
// (the stop word does not): it resolves once the context runs again, so that a recording from here
// on does not end at once.
const kStopWord = 'not';
const play = (page, name) =>
  page.evaluate(async ({ name, wakes }) => {
    const context = window.harness.module.audioContext;
    const frame = Math.round((context?.currentTime ?? 0) * (context?.sampleRate ?? 0));
    window.harness.play(name);
    while (wakes && context?.powaponResting) await new Promise((resolve) => setTimeout(resolve, 5));
    return frame;
  }, { name, wakes: name !== kStopWord });
// The page has fetched the SoundFont for every tune, which the tests' own tunes wait for: a test that
// times a play waits for it first.
const soundFontsFetched = (page) =>
  page.waitForFunction(() =>
    performance.getEntriesByType('resource').some((entry) => entry.name.endsWith('/music/default-GM.sf2')));
const reportsOf = (page) => page.evaluate(() => window.harness.module.reports.map((report) => report.value));

// The piece of a recording between two context frames.
function piece(sound, from, to) {
  const start = Math.max(0, from - sound.start);
  const end = Math.min(sound.left.length, Math.max(start, to - sound.start));
  return { left: sound.left.subarray(start, end), right: sound.right.subarray(start, end) };
}
function levelOf(sound, from, to, rate) {
  const { left, right } = piece(sound, from, to);
  return left.length ? rmsDb(left, right, rate) : -Infinity;
}
function peakOf(sound, from, to) {
  const { left, right } = piece(sound, from, to);
  let peak = 0;
  for (let i = 0; i < left.length; ++i) peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
  return peak;
}

// The context frame of the first sample at or after `from` louder than the threshold.
function firstLoud(sound, from, threshold) {
  for (let i = Math.max(0, from - sound.start); i < sound.left.length; ++i) {
    if (Math.abs(sound.left[i]) > threshold || Math.abs(sound.right[i]) > threshold) return sound.start + i;
  }
  return null;
}

// Where the sound near `near` matches the piece at `reference` best, to the frame.
function bestMatch(sound, reference, near, span = 200, length = 2048) {
  let best = { frame: near, score: -Infinity };
  for (let lag = -span; lag <= span; ++lag) {
    let score = 0;
    for (let i = 0; i < length; ++i) {
      const a = reference - sound.start + i;
      const b = near + lag - sound.start + i;
      score += sound.left[a] * sound.left[b] + sound.right[a] * sound.right[b];
    }
    if (score > best.score) best = { frame: near + lag, score };
  }
  return best.frame;
}

// How far an end's report may be off the moment it was asked for, in context frames: the schedule
// hears of the graph's time as the page sees it, which moves in steps of a few render quanta (the
// largest seen over half a second of the context's time), and tells the worker a few quanta on.
function reportTolerance(page) {
  return page.evaluate(async (quantum) => {
    const { context } = window.powaponMusic;
    const frame = () => Math.round(context.currentTime * context.sampleRate);
    const until = frame() + context.sampleRate / 2;
    let step = 0;
    for (let last = frame(); last < until && context.state === 'running';) {
      await new Promise((resolve) => setTimeout(resolve, 1));
      step = Math.max(step, frame() - last);
      last = frame();
    }
    return step + 3 * quantum;
  }, musicFacts.quantumFrames);
}

// The rounds of roundTune heard from `from` on: where each of the first four starts (its note
// matched against the first one's), how far each seam is from one round's length after the last
// (ms), and the level of each of the first three.
async function roundsHeard(page, from) {
  const rate = page.rate;
  const roundFrames = kRoundSeconds * rate;
  const sound = await recording(page, from + 4.2 * roundFrames);
  const first = firstLoud(sound, from, peakOf(sound, from, from + 4 * roundFrames) / 4);
  assert.ok(first !== null, 'no round is heard');
  const starts = [first];
  for (let round = 1; round <= 3; ++round) {
    starts.push(bestMatch(sound, first, starts[round - 1] + roundFrames));
  }
  const seams = starts.slice(1).map((start, i) => ((start - starts[i] - roundFrames) * 1000) / rate);
  const levels = starts.slice(0, 3).map((start) => levelOf(sound, start - 64, start - 64 + roundFrames, rate));
  return { sound, starts, seams, levels };
}

test('the tune of the start is heard once the program runs, and again at the next launch', async (t) => {
  const page = await browserIn(t);
  await openDesktop(page, siteServer.url);
  for (const launch of ['first', 'second']) {
    await startProgram(page);
    const rate = await startTap(page);
    const from = await firstSound(page, await contextFrame(page));
    const atSink = sink.record();
    const sound = await recording(page, from + 2 * rate);
    const level = levelOf(sound, from, from + 2 * rate, rate);
    await atSink.holds(2);
    const heard = await atSink.stop();
    const sinkLevel = rmsDb(heard.left, heard.right, heard.rate);
    console.log(`uu.mid after the ${launch} launch: RMS ${level} dB over 2 s from the music's node, ` +
      `${sinkLevel} dB at the sound server's sink`);
    assert.ok(level > -40, `uu.mid is not heard after the ${launch} launch: RMS ${level} dB`);
    // A launch soon after a close plays on the context the last launch left: nothing of that one's
    // may stop it.
    const heardFor = (sound.start + sound.left.length - from) / rate;
    const state = await page.evaluate(() => window.powaponMusic.context.state);
    assert.ok(heardFor >= 2, `the context is ${state} ${heardFor.toFixed(2)} s into uu.mid after the ${launch} launch`);
    const tenth = rate / 10;
    const silentFrom = [];
    for (let at = from; at + tenth <= from + 2 * rate; at += tenth) {
      if (peakOf(sound, at, at + tenth) < 1e-4) silentFrom.push(((at - from) / rate).toFixed(1));
    }
    assert.deepEqual(silentFrom, [], `uu.mid breaks off after the ${launch} launch: silent 0.1 s from these seconds`);
    assert.ok(sinkLevel > -40, `the sink hears no uu.mid after the ${launch} launch: RMS ${sinkLevel} dB`);
    if (launch === 'first') {
      await closeProgram(page);
      await page.evaluate(() => delete window.powaponMusic);
    }
  }
  assert.deepEqual(await errorsOf(page), []);
});

for (const [rate, initScripts] of [
  ['the music rate', []],
  ["the context's own rate", [contextAtItsOwnRate]],
]) {
  test(`rounds follow one another on time, each end reported as it is heard, at ${rate}`, async (t) => {
    const page = await harnessIn(t, { 'round.mid': roundTune }, { initScripts });
    if (!initScripts.length) assert.equal(page.rate, kMusicRate, 'the AudioContext does not run at the music rate');
    else assert.notEqual(page.rate, kMusicRate);
    await soundFontsFetched(page);
    const played = await play(page, 'round.mid');
    const { starts, seams, levels } = await roundsHeard(page, played);
    const firstHeard = (((starts[0] - played) * 1000) / page.rate).toFixed(1);
    const offsets = seams.map((ms) => ms.toFixed(2)).join(', ');
    console.log(`at ${page.rate} Hz: first round heard ${firstHeard} ms after its Play; seam offsets ${offsets} ms; ` +
      `RMS of rounds 1-3 ${levels.join(', ')} dB`);
    // At once, not a round later: the first Play of a page may also wait for the SoundFont to go
    // into the synthesizer, which took WebKitGTK up to 150 ms on a busy machine.
    assert.ok(starts[0] - played < page.rate / 4, `the first round is heard ${firstHeard} ms after its Play`);
    // Each round lasts whole synthesizer blocks, within 1.5 ms of the tune's length.
    for (const ms of seams) assert.ok(Math.abs(ms) <= 2, `a seam is ${ms.toFixed(2)} ms off`);
    for (const level of levels) assert.ok(Math.abs(level - levels[0]) < 1, `round levels ${levels}`);

    const reports = await reportsOf(page);
    assert.deepEqual(reports.slice(0, 3), [kSuccessful, kSuccessful, kSuccessful]);
    // The end of round k is reported a fixed moment (75 ms) before the next round is heard.
    const events = await page.evaluate(() => window.powaponMusicEvents);
    const expected = (kReportAheadFrames * page.rate) / kMusicRate;
    const ahead = events.slice(0, 3).map((event, k) => starts[k + 1] - event.frame);
    const tolerance = await reportTolerance(page);
    console.log(`ends reported ${ahead.map((frames) => ((frames * 1000) / page.rate).toFixed(1)).join(', ')} ms ahead ` +
      `(within ${((tolerance * 1000) / page.rate).toFixed(1)} ms of ${((expected * 1000) / page.rate).toFixed(1)})`);
    for (const frames of ahead) assert.ok(Math.abs(frames - expected) <= tolerance, `reported ${frames} frames ahead`);
    assert.deepEqual(await errorsOf(page), []);
  });
}

test('an end that no repeat answers rings out alone, and then nothing sounds', async (t) => {
  const page = await harnessIn(t, { 'round.mid': roundTune });
  const { rate } = page;
  await page.evaluate(() => window.harness.setVisible(false));
  const played = await play(page, 'round.mid');
  const sound = await recording(page, played + 4 * rate);
  const first = firstLoud(sound, played, peakOf(sound, played, played + rate) / 4);
  const seam = first + kRoundSeconds * rate;
  // The next round, rendered ahead before the report, is taken back before a note of it is heard.
  const notePeak = peakOf(sound, first, first + rate / 10);
  const afterSeam = peakOf(sound, seam - 64, seam + rate / 10);
  const ringing = levelOf(sound, seam, seam + rate / 2, rate);
  const late = levelOf(sound, seam + 2.5 * rate, seam + 3 * rate, rate);
  console.log(`without a repeat: the note's peak ${notePeak.toFixed(3)}, the peak after the end ` +
    `${afterSeam.toFixed(4)}; RMS ${ringing} dB in the half second after the end, ${late} dB 2.5 s after it`);
  assert.ok(afterSeam < notePeak / 10, 'the next round is heard though no repeat came');
  assert.equal(late, -Infinity, 'something still sounds once the last round has rung out');
  assert.deepEqual(await reportsOf(page), [kSuccessful]);
});

test('a new tune is heard within 100 ms of its Play', async (t) => {
  const page = await harnessIn(t, { 'held.mid': heldTune, '88.mid': tuneOf('88.mid') });
  const { rate } = page;
  await soundFontsFetched(page);
  const started = await play(page, 'held.mid');
  await recording(page, (await firstSound(page, started)) + rate);
  const switched = await play(page, '88.mid');
  const sound = await recording(page, switched + rate);
  const heldPeak = peakOf(sound, switched - rate / 2, switched);
  const heard = firstLoud(sound, switched, 8 * heldPeak);
  assert.ok(heard !== null, '88.mid is not heard');
  const inGraph = ((heard - switched) * 1000) / rate;
  const { baseLatency, outputLatency } = await page.evaluate(() => {
    const { baseLatency, outputLatency } = window.harness.module.audioContext;
    return { baseLatency, outputLatency };
  });
  const atDevice = inGraph + 1000 * (baseLatency + outputLatency);
  console.log(`88.mid reaches the graph's output ${inGraph.toFixed(1)} ms after its Play, the device ` +
    `${atDevice.toFixed(1)} ms after (base latency ${(1000 * baseLatency).toFixed(1)} ms, output latency ` +
    `${(1000 * outputLatency).toFixed(1)} ms); RMS ${levelOf(sound, switched - rate / 2, switched, rate)} dB ` +
    `before, ${levelOf(sound, heard, heard + rate / 2, rate)} dB after`);
  assert.ok(inGraph >= 0 && atDevice <= 100, `88.mid heard ${atDevice} ms after its Play`);
});

test('a stop, and the end of the player, leave nothing to hear', async (t) => {
  const page = await harnessIn(t, { 'uu.mid': tuneOf('uu.mid') });
  const { rate } = page;
  const endPlayer = () =>
    page.evaluate(() => {
      const context = window.harness.module.audioContext;
      window.harness.end();
      return Math.round(context.currentTime * context.sampleRate);
    });
  for (const [what, silence] of [
    ['the stop word', () => play(page, kStopWord)],
    ['the end of the player', endPlayer],
  ]) {
    const played = await play(page, 'uu.mid');
    await recording(page, (await firstSound(page, played)) + rate);
    const silenced = await silence();
    const sound = await recording(page, silenced + rate);
    const before = levelOf(sound, silenced - rate / 2, silenced, rate);
    const afterwards = levelOf(sound, silenced + rate / 10, silenced + rate, rate);
    console.log(`${what}: RMS ${before} dB before, ${afterwards} dB from 100 ms after`);
    assert.ok(before > -40, `uu.mid is not heard before ${what}: ${before} dB`);
    assert.ok(afterwards < -90, `uu.mid is heard after ${what}: ${afterwards} dB`);
  }
  assert.deepEqual(await reportsOf(page), [kAborted], 'the stopped play was not reported aborted');
});

test('a tune asked for before the SoundFonts are in starts from its beginning once they are', async (t) => {
  const page = await harnessIn(t, { 'round.mid': roundTune }, { held: ['title-GM.sf2', 'default-GM.sf2'] });
  const played = await play(page, 'round.mid');
  const waited = await recording(page, played + page.rate);
  assert.equal(levelOf(waited, played, played + page.rate, page.rate), -Infinity, 'sound before the SoundFont');
  const releasedAt = await contextFrame(page);
  page.held['title-GM.sf2'].release();
  page.held['default-GM.sf2'].release();
  const { starts, seams } = await roundsHeard(page, releasedAt);
  console.log(`first round heard ${(((starts[0] - releasedAt) * 1000) / page.rate).toFixed(0)} ms after the ` +
    `SoundFont was let through; seam offsets ${seams.map((ms) => ms.toFixed(2)).join(', ')} ms`);
  for (const ms of seams) assert.ok(Math.abs(ms) <= 2, `a seam is ${ms.toFixed(2)} ms off`);
  assert.deepEqual((await reportsOf(page)).slice(0, 2), [kSuccessful, kSuccessful]);
});

// The title tune plays from its own SoundFont while the one for every tune is on its way; 88.mid,
// which needs that one, waits for it in silence and plays once it is in, or fails with the music
// when it cannot be had.
for (const [what, served] of [['comes', true], ['cannot be had', false]]) {
  test(`a tune that the title tune's SoundFont lacks waits for the second, which ${what}`, async (t) => {
    const page = await harnessIn(t, { 'uu.mid': tuneOf('uu.mid'), '88.mid': tuneOf('88.mid') }, {
      held: ['default-GM.sf2'],
    });
    const { rate } = page;
    const title = await play(page, 'uu.mid');
    const titleLevel = levelOf(await recording(page, title + rate), title, title + rate, rate);
    assert.ok(titleLevel > -40, `uu.mid is not heard before the second SoundFont: ${titleLevel} dB`);
    const asked = await play(page, '88.mid');
    const waited = await recording(page, asked + rate);
    const waitedLevel = levelOf(waited, asked + rate / 10, asked + rate, rate);
    assert.equal(waitedLevel, -Infinity, '88.mid is heard before its SoundFont');
    assert.ok(!(await reportsOf(page)).includes(kFailure), 'the waiting play failed');
    const releasedAt = await contextFrame(page);
    page.held['default-GM.sf2'].release(served);
    if (served) {
      const sound = await recording(page, releasedAt + 3 * rate);
      const level = levelOf(sound, releasedAt, releasedAt + 3 * rate, rate);
      console.log(`88.mid once the second SoundFont is in: RMS ${level} dB over 3 s`);
      assert.ok(level > -40, `88.mid is not heard once its SoundFont is in: ${level} dB`);
      assert.ok(!(await reportsOf(page)).includes(kFailure));
    } else {
      await page.waitForFunction((failure) => window.harness.module.reports.some((report) => report.value === failure),
        kFailure);
      const from = await contextFrame(page);
      const sound = await recording(page, from + rate / 2);
      assert.equal(levelOf(sound, from, from + rate / 2, rate), -Infinity, 'sound without the second SoundFont');
    }
  });
}

// A file of the music's that cannot be had, once the test lets the request go on.
function heldBack(file) {
  return { held: [file], release: async (page) => page.held[file].release(false) };
}
for (const [what, missing] of [
  ['without the SoundFont', heldBack('title-GM.sf2')],
  ["without the stream's wasm", heldBack('music_stream.wasm')],
  ['without the synthesizer', heldBack('libfluidsynth-2.4.6.js')],
  ['without Web Audio', { initScripts: [withoutWebAudio], release: async () => {}, noNode: true, noContext: true }],
]) {
  test(`${what}, the player is silent and fails quietly`, async (t) => {
    const page = await harnessIn(t, { 'uu.mid': tuneOf('uu.mid') }, { ...missing, tap: false });
    // Without Web Audio the open fails at once; otherwise the play asked for fails once the file
    // is known to be missing, and every open after that fails.
    await play(page, 'uu.mid');
    await missing.release(page);
    const expected = missing.noContext ? [] : [kFailure];
    await page.waitForFunction((count) => window.harness.module.reports.length >= count, expected.length);
    await play(page, 'uu.mid');
    await play(page, kStopWord);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    assert.deepEqual(await reportsOf(page), expected);
    if (!missing.noNode) {
      await startTap(page);
      const from = await contextFrame(page);
      const sound = await recording(page, from + page.rate / 2);
      assert.equal(levelOf(sound, from, from + page.rate / 2, page.rate), -Infinity);
    }
    assert.deepEqual(await errorsOf(page), []);
  });
}

test('without Web Audio the program runs as it does with it', async (t) => {
  const page = await browserIn(t, [withoutWebAudio]);
  await openDesktop(page, siteServer.url);
  await startProgram(page);
  await waitForFrames(page, 'title', 2);
  assert.equal(await page.evaluate(() => window.powaponMusic ?? null), null, 'a music node was made');
  assert.deepEqual(await errorsOf(page), []);
});

// An init script: an audio session as Safari has one, noting how many AudioContexts had been made
// each time its type was set.
function withAudioSession() {
  let made = 0;
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(options) {
      super(options);
      made += 1;
    }
  };
  let type = 'auto';
  window.audioSessionTypes = [];
  const audioSession = {
    get type() {
      return type;
    },
    set type(value) {
      type = value;
      window.audioSessionTypes.push({ type: value, contextsMade: made });
    },
  };
  Object.defineProperty(navigator, 'audioSession', { value: audioSession, configurable: true });
}

test('where the browser has an audio session, the page asks for playback before it makes its context',
  async (t) => {
    const page = await browserIn(t, [withAudioSession]);
    await openDesktop(page, siteServer.url);
    await startProgram(page);
    assert.deepEqual(await page.evaluate(() => window.audioSessionTypes), [{ type: 'playback', contextsMade: 0 }]);
    assert.deepEqual(await errorsOf(page), []);
  });

// The page's AudioContext suspended from outside, as a browser does, once it reaches the context
// frame `from`; resolves with the frame where it stood still.
async function suspendContext(from = 0) {
  const { context } = window.powaponMusic;
  const frame = () => Math.round(context.currentTime * context.sampleRate);
  while (frame() < from) await new Promise((resolve) => setTimeout(resolve, 5));
  await context.suspend();
  return frame();
}
const runningAgain = (page) =>
  page.waitForFunction(() => window.powaponMusic.context.state === 'running', null, { timeout: 10000 });

for (const [when, suspend, reportsBefore, gesture, gestureName] of [
  ['half a round in', (page, played) => page.evaluate(suspendContext, played + page.rate / 2), 0,
    (page) => page.mouse.click(400, 300), 'a click'],
  // Suspended from the report's own event: the repeat that answers it meets the loss.
  ['as an end is reported', (page) => page.evaluate((suspend) => new Promise((resolve) => {
    const worker = window.powaponMusicWorker;
    const onOutcome = ({ data }) => {
      if (data.type !== 'outcome') return;
      worker.removeEventListener('message', onOutcome);
      new Function(`return (${suspend})()`)().then(resolve);
    };
    worker.addEventListener('message', onOutcome);
  }), suspendContext.toString()), 1, (page) => page.keyboard.press('x'), 'a key press'],
]) {
  test(`a context the browser suspended ${when} plays the tune again from its beginning at ${gestureName}`,
    async (t) => {
      const page = await harnessIn(t, { 'round.mid': roundTune });
      const { rate } = page;
      const played = await play(page, 'round.mid');
      const suspendedAt = await suspend(page, played);
      // The browser leaves it suspended until the gesture.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
      assert.equal(await page.evaluate(() => window.powaponMusic.context.state), 'suspended');
      await gesture(page);
      await runningAgain(page);
      const { starts, seams, levels } = await roundsHeard(page, suspendedAt);
      const firstHeard = ((starts[0] - suspendedAt) * 1000) / rate;
      console.log(`suspended ${((suspendedAt - played) * 1000 / rate).toFixed(0)} ms after the Play: the round ` +
        `is heard ${firstHeard.toFixed(1)} ms of the context's time after it stood still; seam offsets ` +
        `${seams.map((ms) => ms.toFixed(2)).join(', ')} ms; RMS of rounds 1-3 ${levels.join(', ')} dB`);
      // The round left off would go on with its silence, or the next round rendered ahead.
      assert.ok(firstHeard < 30, `the tune starts ${firstHeard.toFixed(1)} ms after the context runs again`);
      for (const ms of seams) assert.ok(Math.abs(ms) <= 2, `a seam is ${ms.toFixed(2)} ms off`);
      for (const level of levels) assert.ok(Math.abs(level - levels[0]) < 1, `round levels ${levels}`);

      // Each round's end reported once, as it is heard, and none for the round cut short.
      const events = await page.evaluate(() => window.powaponMusicEvents);
      // A report told as the context stood still came before it.
      assert.equal(events.filter((event) => event.frame <= suspendedAt).length, reportsBefore);
      const after = events.filter((event) => event.frame > suspendedAt);
      const expected = (kReportAheadFrames * rate) / kMusicRate;
      const ahead = after.slice(0, 3).map((event, k) => starts[k + 1] - event.frame);
      const tolerance = await reportTolerance(page);
      console.log(`after the gesture, ends reported ${ahead.map((frames) => ((frames * 1000) / rate).toFixed(1))
        .join(', ')} ms ahead of the next round (within ${((tolerance * 1000) / rate).toFixed(1)} ms)`);
      assert.equal(ahead.length, 3, 'an end is not reported');
      for (const frames of ahead) assert.ok(Math.abs(frames - expected) <= tolerance, `reported ${frames} frames ahead`);
      const reports = await reportsOf(page);
      assert.deepEqual(reports.slice(0, reportsBefore + 3), Array(reportsBefore + 3).fill(kSuccessful));
      assert.deepEqual(await errorsOf(page), []);
    });
}

test('the tune of the start is heard again at a press of the button once the browser suspended it', async (t) => {
  const page = await browserIn(t);
  await openDesktop(page, siteServer.url);
  await startProgram(page);
  const rate = await startTap(page);
  const heard = async (what) => {
    const from = await firstSound(page, await contextFrame(page));
    const sound = await recording(page, from + rate);
    const level = levelOf(sound, from, from + rate, rate);
    console.log(`uu.mid ${what}: RMS ${level} dB over 1 s`);
    assert.ok(level > -40, `uu.mid is not heard ${what}: RMS ${level} dB`);
  };
  await heard('after the launch');
  await page.evaluate(suspendContext);
  await page.click(kButton);
  await runningAgain(page);
  await heard('after the press');
  assert.deepEqual(await errorsOf(page), []);
});

// An init script: FluidSynth in the music's worker broken by the scripts given, run in the worker's
// scope just before and just after FluidSynth's own, as the page is given its script.
function brokenSynthesizer({ before, after }) {
  const originalFetch = window.fetch;
  window.fetch = async function (url, options) {
    const response = await originalFetch.call(this, url, options);
    if (!String(url).endsWith('/libfluidsynth-2.4.6.js')) return response;
    const source = `${before ?? ''};\n${await response.text()};\n${after ?? ''};`;
    return new Response(source, { headers: { 'Content-Type': 'text/javascript' } });
  };
}
const fluidCall = (name, body) => `Module._${name} = () => { ${body} };`;

for (const [what, fault, reason] of [
  ["FluidSynth's wasm does not compile", {
    before: `const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = () => {
        WebAssembly.instantiate = instantiate;
        return Promise.reject(new WebAssembly.CompileError('a broken synthesizer'));
      };`,
  }, 'a broken synthesizer'],
  ["FluidSynth lacks a function that the stream's module imports", { after: 'delete Module._fluid_synth_cc;' },
    'fluidsynth.fluid_synth_cc'],
  ['FluidSynth refuses the SoundFont', { after: fluidCall('fluid_synth_sfload', 'return -1;') },
    'the SoundFont cannot be loaded'],
  ['FluidSynth traps as it loads the SoundFont', {
    after: fluidCall('fluid_synth_sfload', "throw new WebAssembly.RuntimeError('a trap in the SoundFont');"),
  }, 'a trap in the SoundFont'],
  ['FluidSynth traps as it renders', {
    after: fluidCall('fluid_synth_process', "throw new WebAssembly.RuntimeError('a trap in the render');"),
  }, 'a trap in the render'],
]) {
  test(`when ${what}, the play waiting fails silently and the page logs why`, async (t) => {
    // The stream's wasm and the SoundFont come once the play waits for them.
    const page = await harnessIn(t, { 'uu.mid': tuneOf('uu.mid') }, {
      initScripts: [[brokenSynthesizer, fault]],
      held: ['music_stream.wasm', 'title-GM.sf2'],
      tap: false,
    });
    await play(page, 'uu.mid');
    for (const hold of Object.values(page.held)) hold.release();
    await page.waitForFunction(() => window.harness.module.reports.length >= 1, null, { timeout: 30000 });
    const logged = await page.waitForFunction(
      (reason) => {
        const found = window.powaponSeen.logged.filter((text) => text.includes('ぽわぽん') && text.includes(reason));
        return found.length ? window.powaponSeen.logged : false;
      },
      reason,
    ).catch(() => assert.fail(`no console error with '${reason}'`));
    console.log(`${what}: the console has ${JSON.stringify(logged)}`);
    // Every open from here on fails, with no report.
    await play(page, 'uu.mid');
    await startTap(page);
    const from = await contextFrame(page);
    const sound = await recording(page, from + page.rate / 2);
    assert.equal(levelOf(sound, from, from + page.rate / 2, page.rate), -Infinity);
    assert.deepEqual(await reportsOf(page), [kFailure]);
    assert.deepEqual(await errorsOf(page), []);
  });
}

// The context frame of the last sample louder than the threshold, before `until`.
function lastLoud(sound, until, threshold) {
  for (let i = Math.min(sound.left.length, until - sound.start) - 1; i >= 0; --i) {
    if (Math.abs(sound.left[i]) > threshold || Math.abs(sound.right[i]) > threshold) return sound.start + i;
  }
  return null;
}

// Resolves with the context frame where the page's context stood still, once it is suspended.
const suspendedAt = (page) =>
  page
    .waitForFunction(() => window.powaponMusic.context.state === 'suspended', null, { timeout: 15000, polling: 20 })
    .then(() => contextFrame(page));

test('once nothing can sound the context is suspended, and the next play resumes it', async (t) => {
  const page = await harnessIn(t, { 'uu.mid': tuneOf('uu.mid') });
  const { rate } = page;
  // A play from a press, as a visitor's.
  await page.evaluate(() => {
    const button = document.createElement('button');
    button.id = 'play';
    button.textContent = 'play';
    button.addEventListener('click', () => window.harness.play('uu.mid'));
    document.body.append(button);
  });
  const rests = [];
  for (const [what, silence] of [
    ['a stop', () => play(page, kStopWord)],
    ['the end of the player', () => page.evaluate(() => (window.harness.end(), true))],
  ]) {
    const played = await contextFrame(page);
    await page.click('#play');
    await recording(page, played + rate);
    await silence();
    const stoodStill = await suspendedAt(page);
    const sound = await recording(page, stoodStill);
    const last = lastLoud(sound, stoodStill, 1e-4);
    assert.ok(last !== null && last > played, `nothing was heard before ${what}`);
    const quiet = (stoodStill - last) / rate;
    rests.push(`${quiet.toFixed(2)} s after ${what}`);
    assert.ok(quiet <= 3, `the context is suspended ${quiet.toFixed(2)} s after the last sound, at ${what}`);
    if (what === 'a stop') {
      // The next play, from a press, resumes it, and the tune is heard.
      await page.click('#play');
      await runningAgain(page);
      const from = await firstSound(page, await contextFrame(page));
      const heard = await recording(page, from + rate);
      const level = levelOf(heard, from, from + rate, rate);
      assert.ok(level > -40, `uu.mid is not heard once the play resumed the context: RMS ${level} dB`);
    }
  }
  console.log(`the context rested ${rests.join(', ')} (from the last sound louder than -80 dB)`);
  assert.deepEqual(await errorsOf(page), []);
});
