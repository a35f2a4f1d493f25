// WebKitGTK, Debian's, through its W3C WebDriver (WebKitWebDriver, webdriver_client.mjs): the
// MiniBrowser it drives has no headless mode, so each browser gets an X server of its own (Xvfb).
// In automation mode WebKitGTK keeps a site's storage for its session alone, so a later visit is a
// new visit in the same session.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { PageBase } from './page_base.mjs';
import { browserPath } from './paths.mjs';
import { processTree } from './process_tree.mjs';
import { WebDriverSession } from './webdriver_client.mjs';

// The end of what the driver, MiniBrowser and WebKit's processes wrote, told with a failed command.
const kSaidChars = 4000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server of its own; resolves with its display once it takes clients.
export function startXvfb() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1600x1200x24'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  return new Promise((resolve, reject) => {
    let said = '';
    const late = setTimeout(() => {
      reject(new Error(`Xvfb gave no display within 30 s: ${errors}`));
      stopChild(child);
    }, 30000);
    child.once('exit', (code) => {
      clearTimeout(late);
      reject(new Error(`Xvfb ended (${code}): ${errors}`));
    });
    child.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (!said.includes('\n')) return;
      clearTimeout(late);
      resolve({ display: `:${said.trim()}`, stop: () => stopChild(child) });
    });
  });
}

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  return ended;
}

// Whether the process `pid` holds the socket that listens on the loopback's `port`.
function listensOn(pid, port) {
  const listening = new Set();
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    let text = '';
    try {
      text = readFileSync(table, 'utf8');
    } catch {}
    for (const line of text.split('\n').slice(1)) {
      const [, local, , state, , , , , , inode] = line.trim().split(/\s+/);
      if (state === '0A' && local && parseInt(local.split(':')[1], 16) === port) listening.add(`socket:[${inode}]`);
    }
  }
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        return listening.has(readlinkSync(`/proc/${pid}/fd/${fd}`));
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

// A driver on a port of its own. The port is free when it is picked, but another test's driver may
// take it first: then ours cannot listen, and the one that answers is not ours, so it starts again.
async function startDriver(display) {
  for (;;) {
    const driver = await startDriverOn(display, await freePort());
    if (driver) return driver;
  }
}

async function startDriverOn(display, port) {
  const env = { ...process.env, DISPLAY: display, NO_AT_BRIDGE: '1', GDK_BACKEND: 'x11' };
  delete env.WAYLAND_DISPLAY;
  const child = spawn(browserPath('webkit-driver'), [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  for (const stream of [child.stdout, child.stderr]) stream.on('data', (chunk) => (output += chunk));
  const url = `http://127.0.0.1:${port}`;
  for (const until = Date.now() + 30000; ; ) {
    if (child.exitCode !== null) return null;
    if (listensOn(child.pid, port)) {
      try {
        if ((await fetch(`${url}/status`, { signal: AbortSignal.timeout(5000) })).ok) break;
      } catch {}
    }
    if (Date.now() > until) {
      await stopChild(child);
      throw new Error(`WebKitWebDriver did not answer within 30 s: ${output}`);
    }
    await sleep(50);
  }
  const said = () => output.slice(-kSaidChars);
  return { url, pid: child.pid, said, stop: () => stopChild(child) };
}

// Key names as the tests give them (playwright's), in WebDriver's keys.
const kKeys = { Enter: '\uE007', Space: ' ', Escape: '\uE00C', Tab: '\uE004', Shift: '\uE008' };
const keysOf = (combination) => combination.split('+').map((key) => kKeys[key] ?? key);
// The same keys as the X server names them.
const kKeySyms = { Enter: 'Return', Space: 'space', Escape: 'Escape', Tab: 'Tab', Shift: 'Shift_L' };

// Runs fn(arg) in the page, waiting for what it returns when that is a promise.
const kEvaluate = `
const done = arguments[arguments.length - 1];
const fn = (0, eval)('(' + arguments[0] + ')');
Promise.resolve()
  .then(() => fn(arguments[1]))
  .then((value) => done({ value: value === undefined ? null : value }),
        (error) => done({ error: String((error && error.stack) || error) }));
`;

class WebKitPage extends PageBase {
  constructor(session, display) {
    super();
    this.session = session;
    this.uploads = [];
    // WebKit's driver sends no auto-repeat: a key held is held on the X server, which repeats it.
    const xdotool = (...args) => promisify(execFile)('xdotool', args, { env: { ...process.env, DISPLAY: display } });
    this.pointer = { x: 0, y: 0 };
    const keys = (actions) => session.perform([{ type: 'key', id: 'keyboard', actions }]);
    const pointer = (actions) =>
      session.perform([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
    const moveTo = (x, y) => ({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' });
    this.keyboard = {
      press: (combination) => {
        const pressed = keysOf(combination);
        return keys([
          ...pressed.map((value) => ({ type: 'keyDown', value })),
          ...[...pressed].reverse().map((value) => ({ type: 'keyUp', value })),
        ]);
      },
      down: (key) => keys([{ type: 'keyDown', value: keysOf(key)[0] }]),
      up: (key) => keys([{ type: 'keyUp', value: keysOf(key)[0] }]),
      hold: async (key, repeats) => {
        await this.evaluate(() => {
          window.powaponRepeats = 0;
          addEventListener('keydown', (event) => event.repeat && ++window.powaponRepeats, { capture: true });
          return true;
        });
        await xdotool('keydown', kKeySyms[key] ?? key);
        try {
          await this.waitForFunction((repeats) => window.powaponRepeats >= repeats, repeats, { polling: 10 });
        } finally {
          await xdotool('keyup', kKeySyms[key] ?? key);
        }
      },
    };
    this.mouse = {
      move: (x, y, { steps = 1 } = {}) => {
        const from = this.pointer;
        this.pointer = { x, y };
        const moves = Array.from({ length: steps }, (_, i) =>
          moveTo(from.x + ((x - from.x) * (i + 1)) / steps, from.y + ((y - from.y) * (i + 1)) / steps),
        );
        return pointer(moves);
      },
      down: () => pointer([{ type: 'pointerDown', button: 0 }]),
      up: () => pointer([{ type: 'pointerUp', button: 0 }]),
      click: (x, y) => {
        this.pointer = { x, y };
        return pointer([moveTo(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
      },
    };
  }

  goto(url) {
    return this.session.get(url);
  }

  reload() {
    return this.session.refresh();
  }

  title() {
    return this.session.title();
  }

  async evaluate(fn, arg) {
    const result = await this.session.executeAsync(kEvaluate, [String(fn), arg === undefined ? null : arg]);
    if (result.error) throw new Error(`in the page: ${result.error}`);
    return result.value;
  }

  // The file is given from a folder of its own, which the page may read from until the session ends.
  async setInputFiles(selector, { name, buffer }) {
    const dir = mkdtempSync(join(tmpdir(), 'powapon-upload-'));
    this.uploads.push(dir);
    writeFileSync(join(dir, name), buffer);
    await this.session.sendKeysTo(selector, join(dir, name));
  }

  removeUploads() {
    for (const dir of this.uploads.splice(0)) rmSync(dir, { recursive: true, force: true });
  }

  screenshot() {
    return this.session.screenshot();
  }

  // The window minimized, which hides the page; show() gives it back its place and size.
  async hide() {
    this.shownRect = await this.session.windowRect();
    await this.session.minimizeWindow();
  }

  show() {
    return this.session.setWindowRect(this.shownRect);
  }

  // The window sized so that its viewport is width x height.
  async setViewport({ width, height }) {
    await this.session.setWindowRect({ width, height });
    for (let i = 0; i < 3; ++i) {
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      const rect = await this.session.windowRect();
      await this.session.setWindowRect({ width: rect.width + width - inner[0], height: rect.height + height - inner[1] });
    }
  }
}

export async function launchWebKit(viewport) {
  const xvfb = await startXvfb();
  const server = await startDriver(xvfb.display);
  const capabilities = {
    browserName: 'MiniBrowser',
    'webkitgtk:browserOptions': { binary: browserPath('webkit'), args: ['--automation'] },
  };
  const session = await WebDriverSession.start(server.url, capabilities, server.said);
  await session.setTimeouts({ script: 120000, pageLoad: 60000 });
  const page = new WebKitPage(session, xvfb.display);
  await page.goto('about:blank');
  await page.setViewport(viewport);
  const browser = {
    page,
    async revisit() {
      await page.goto('about:blank');
      return page;
    },
    // The driver's, MiniBrowser's and WebKit's own processes below it.
    processIds: () => processTree([server.pid]),
    async close() {
      try {
        await session.quit();
      } finally {
        page.removeUploads();
        await server.stop();
        await xvfb.stop();
      }
    },
  };
  return browser;
}
