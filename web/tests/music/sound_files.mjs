// The tests' own tunes, written as standard MIDI files, and recordings measured by sox.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const variableLength = (value) => {
  const bytes = [value & 0x7f];
  while ((value >>= 7)) bytes.unshift((value & 0x7f) | 0x80);
  return bytes;
};

// A format 0 file at 480 ticks a beat and the given tempo (microseconds a beat): events are
// { tick, bytes } (channel messages), ending at endTick.
export function midiFile({ tempo = 500000, events, endTick }) {
  const track = [0, 0xff, 0x51, 3, (tempo >> 16) & 0xff, (tempo >> 8) & 0xff, tempo & 0xff];
  let at = 0;
  for (const { tick, bytes } of [...events].sort((a, b) => a.tick - b.tick)) {
    track.push(...variableLength(tick - at), ...bytes);
    at = tick;
  }
  track.push(...variableLength(endTick - at), 0xff, 0x2f, 0);
  const length = [24, 16, 8, 0].map((shift) => (track.length >> shift) & 0xff);
  return Buffer.from([
    ...Buffer.from('MThd'), 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
    ...Buffer.from('MTrk'), ...length, ...track,
  ]);
}

// Stereo float samples as a WAV file at the rate.
function wavFile(left, right, rate) {
  const data = Buffer.alloc(left.length * 8);
  for (let i = 0; i < left.length; ++i) {
    data.writeFloatLE(left[i], 8 * i);
    data.writeFloatLE(right[i], 8 * i + 4);
  }
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(3, 20); // IEEE float
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * 8, 28);
  header.writeUInt16LE(8, 32);
  header.writeUInt16LE(32, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

// sox's RMS level in dB of a piece of a recording (-Infinity for digital silence).
export function rmsDb(left, right, rate) {
  const dir = mkdtempSync(join(tmpdir(), 'powapon-sound-'));
  try {
    const file = join(dir, 'piece.wav');
    writeFileSync(file, wavFile(left, right, rate));
    // sox writes its statistics to stderr.
    const stats = spawnSync('sox', [file, '-n', 'stats'], { encoding: 'utf8' }).stderr;
    const rms = /^RMS lev dB\s+(\S+)/m.exec(stats);
    if (!rms) throw new Error(`sox gave no RMS level:\n${stats}`);
    return rms[1] === '-inf' ? -Infinity : Number(rms[1]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
