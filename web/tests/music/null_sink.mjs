// A PulseAudio server of the tests' own with one null sink, the output a browser plays into when
// PULSE_SERVER names it (headless Firefox, and the MiniBrowser of WebKitGTK, play nothing without
// one), and recordings of what the browser hands the sink, read from its monitor.
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const kSink = 'powapon_null';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function startNullSink() {
  const dir = mkdtempSync(join(tmpdir(), 'powapon-pulse-'));
  const env = { ...process.env };
  for (const folder of ['home', 'config', 'runtime', 'state']) mkdirSync(join(dir, folder));
  Object.assign(env, {
    HOME: join(dir, 'home'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_RUNTIME_DIR: join(dir, 'runtime'),
    PULSE_RUNTIME_PATH: join(dir, 'runtime'),
    PULSE_STATE_PATH: join(dir, 'state'),
  });
  const socket = join(dir, 'native');
  // No default script (-n): the null sink and the socket, nothing else. Without rewinds, as a
  // server with them left new streams stalled.
  const child = spawn(
    'pulseaudio',
    ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit', '--use-pid-file=no', '--no-cpu-limit',
      `--load=module-null-sink norewinds=1 sink_name=${kSink}`,
      `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`, '--log-target=stderr'],
    { env, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  child.stderr.on('data', (chunk) => (log += chunk));
  const server = `unix:${socket}`;
  const answers = () => spawnSync('pactl', ['-s', server, 'info'], { env, stdio: 'ignore' }).status === 0;
  for (const until = Date.now() + 30000; !answers(); await sleep(100)) {
    if (child.exitCode !== null || Date.now() > until) throw new Error(`pulseaudio did not answer: ${log}`);
  }
  return {
    server,
    // Records the sink's monitor as stereo floats at `rate`; stop() gives { left, right } of what
    // was heard from the start of the recording.
    record(rate = 22050) {
      const parec = spawn(
        'parec',
        ['-s', server, '-d', `${kSink}.monitor`, '--raw', '--format=float32le', `--rate=${rate}`, '--channels=2',
          '--latency-msec=20'],
        { env, stdio: ['ignore', 'pipe', 'ignore'] },
      );
      const chunks = [];
      let bytes = 0;
      const waiting = [];
      parec.stdout.on('data', (chunk) => {
        chunks.push(chunk);
        bytes += chunk.length;
        for (const wait of waiting.splice(0)) {
          if (bytes >= wait.bytes) wait.resolve();
          else waiting.push(wait);
        }
      });
      return {
        // Resolves once the recording holds `seconds` of sound.
        holds(seconds) {
          const wanted = Math.ceil(seconds * rate) * 8;
          return bytes >= wanted ? Promise.resolve() : new Promise((resolve) => waiting.push({ bytes: wanted, resolve }));
        },
        async stop() {
          const ended = new Promise((resolve) => parec.once('exit', resolve));
          parec.kill('SIGTERM');
          await ended;
          const bytes = Buffer.concat(chunks);
          const frames = Math.floor(bytes.length / 8);
          const left = new Float32Array(frames), right = new Float32Array(frames);
          for (let i = 0; i < frames; ++i) {
            left[i] = bytes.readFloatLE(8 * i);
            right[i] = bytes.readFloatLE(8 * i + 4);
          }
          return { left, right, rate };
        },
      };
    },
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await ended;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
