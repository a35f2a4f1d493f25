// A Chromium of our own over its DevTools pipe, headed on an X server of its own, for what the
// tests' drivers cannot show: a tab hidden behind another. Playwright emulates focus on every page
// it drives, which keeps each of them visible; here nothing does, so the tab put behind a new one is
// hidden, and slowed down, as a visitor's is.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { browserPath } from '../../web/tests/browser/support/paths.mjs';
import { processTree } from '../../web/tests/browser/support/process_tree.mjs';
import { startXvfb } from '../../web/tests/browser/support/engine_webkit.mjs';

const kFlags = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--no-default-browser-check',
  '--disable-quic',
  '--remote-debugging-pipe',
  // As playwright runs it: the machines run the benchmark as root.
  '--no-sandbox',
  '--window-size=1280,800',
];

class Pipe {
  constructor(child) {
    this.child = child;
    this.next = 0;
    this.waiting = new Map();
    let buffered = '';
    for (const fd of [3, 4]) child.stdio[fd].on('error', () => {});
    child.once('exit', () => {
      for (const wait of this.waiting.values()) wait.reject(new Error(`${wait.method}: Chromium ended`));
      this.waiting.clear();
    });
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk;
      for (let end; (end = buffered.indexOf('\0')) >= 0; buffered = buffered.slice(end + 1)) {
        const message = JSON.parse(buffered.slice(0, end));
        const wait = this.waiting.get(message.id);
        if (!wait) continue;
        this.waiting.delete(message.id);
        if (message.error) wait.reject(new Error(`${wait.method}: ${message.error.message}`));
        else wait.resolve(message.result);
      }
    });
  }

  send(method, params = {}, sessionId) {
    const id = ++this.next;
    this.child.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }
}

export async function launchDevtoolsChromium() {
  const xvfb = await startXvfb();
  const profile = mkdtempSync(join(tmpdir(), 'powapon-chromium-'));
  const child = spawn(browserPath('chromium'), [...kFlags, `--user-data-dir=${profile}`, 'about:blank'], {
    env: { ...process.env, DISPLAY: xvfb.display },
    stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'],
  });
  const pipe = new Pipe(child);
  const ended = new Promise((resolve) => child.once('exit', resolve));
  const stop = async () => {
    await pipe.send('Browser.close').catch(() => child.kill('SIGTERM'));
    await Promise.race([ended, sleep(10000).then(() => child.kill('SIGKILL'))]);
    rmSync(profile, { recursive: true, force: true });
    await xvfb.stop();
  };
  let page, sessionId;
  try {
    for (const until = Date.now() + 30000; !page; await sleep(100)) {
      if (Date.now() > until) throw new Error('Chromium showed no tab within 30 s');
      page = (await pipe.send('Target.getTargets')).targetInfos.find((t) => t.type === 'page');
    }
    ({ sessionId } = await pipe.send('Target.attachToTarget', { targetId: page.targetId, flatten: true }));
  } catch (error) {
    await stop();
    throw error;
  }
  const inPage = (method, params) => pipe.send(method, params, sessionId);

  const evaluate = async (fn, arg) => {
    const expression = `(${fn})(${arg === undefined ? '' : JSON.stringify(arg)})`;
    const { result, exceptionDetails } = await inPage('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  };
  let blank = null;
  return {
    async goto(url) {
      await inPage('Page.navigate', { url });
      await this.waitForFunction((url) => location.href === url && document.readyState === 'complete', url);
    },
    evaluate,
    async waitForFunction(fn, arg, { timeout = 30000 } = {}) {
      for (const until = Date.now() + timeout; ; await sleep(50)) {
        const value = await evaluate(fn, arg);
        if (value) return value;
        if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${String(fn).slice(0, 200)}`);
      }
    },
    // A click of the pointer at the middle of the element, as a visitor's.
    async click(selector) {
      const [x, y] = await evaluate((selector) => {
        const { x, y, width, height } = document.querySelector(selector).getBoundingClientRect();
        return [x + width / 2, y + height / 2];
      }, selector);
      await inPage('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
      await inPage('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
      await inPage('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
    },
    // A new tab in front of the page, in the same window.
    async hide() {
      ({ targetId: blank } = await pipe.send('Target.createTarget', { url: 'about:blank', newWindow: false }));
    },
    async show() {
      await pipe.send('Target.activateTarget', { targetId: page.targetId });
      if (blank) await pipe.send('Target.closeTarget', { targetId: blank });
      blank = null;
    },
    processIds: () => processTree([child.pid]),
    close: stop,
  };
}
