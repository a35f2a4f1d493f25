// Chromium and Firefox ESR, Debian's, through playwright-core: Chromium on a profile folder of its
// own that outlives a relaunch, Firefox over WebDriver BiDi in a browser context of its own.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PageBase } from './page_base.mjs';
import { browserPath, webDir } from './paths.mjs';
import { processTree } from './process_tree.mjs';
import { kPageCallMs, sourceOf, within } from './within.mjs';

const { chromium, firefox } = createRequire(join(webDir, 'package.json'))('playwright-core');

// Without these Chromium reaches for Google's services, which the tests' machines do not reach.
const kChromiumFlags = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];

// Playwright holds every page of Chromium shown (it emulates the focus of each, which keeps its
// page visible), and no call of its driver hides one; Firefox hides a page behind a tab in front.
export const kChromiumCannotHide = "playwright keeps Chromium's pages shown: no call of its driver hides one";

class PlaywrightPage extends PageBase {
  constructor(page) {
    super();
    this.page = page;
    this.keyboard = {
      press: (key) => page.keyboard.press(key),
      down: (key) => page.keyboard.down(key),
      up: (key) => page.keyboard.up(key),
      // Down, then down again `repeats` times while held (each an auto-repeat), then up.
      hold: async (key, repeats) => {
        for (let i = 0; i <= repeats; ++i) await page.keyboard.down(key);
        await page.keyboard.up(key);
      },
    };
    this.mouse = {
      move: (x, y, options) => page.mouse.move(x, y, options),
      down: () => page.mouse.down(),
      up: () => page.mouse.up(),
      click: (x, y) => page.mouse.click(x, y),
    };
  }

  goto(url) {
    return this.page.goto(url);
  }

  reload() {
    return this.page.reload();
  }

  title() {
    return this.page.title();
  }

  evaluate(fn, arg) {
    return within(this.page.evaluate(fn, arg), kPageCallMs, `the page's run of ${sourceOf(fn)}`);
  }

  setInputFiles(selector, { name, buffer }) {
    return this.page.locator(selector).setInputFiles({ name, mimeType: 'application/octet-stream', buffer });
  }

  screenshot() {
    return this.page.screenshot();
  }

  // A tab opened in front of the page hides it; show() closes that tab, and the page is in front again.
  async hide() {
    const opened = this.page.waitForEvent('popup');
    await this.page.evaluate(() => void window.open('about:blank', '_blank'));
    this.cover = await opened;
  }

  async show() {
    await this.cover?.close();
    this.cover = null;
  }
}

// Each browser's environment carries a mark of its own, by which processIds() finds its processes.
let launched = 0;
const processMark = () => `${process.pid}.${++launched}`;
const markedEnv = (mark) => ({ ...process.env, POWAPON_BROWSER: mark });
const markedProcesses = (mark) => processTree(`POWAPON_BROWSER=${mark}`);

// Headless Chromium plays its sound only where the tests ask for it (PULSE_SERVER names a server).
async function launchChromium(viewport) {
  const userDataDir = mkdtempSync(join(tmpdir(), 'powapon-chromium-'));
  const mark = processMark();
  const launch = () =>
    chromium.launchPersistentContext(userDataDir, {
      executablePath: browserPath('chromium'),
      headless: true,
      args: kChromiumFlags,
      ignoreDefaultArgs: ['--mute-audio'],
      env: markedEnv(mark),
      viewport,
    });
  let context = await launch();
  const browser = {
    cannotHide: kChromiumCannotHide,
    page: new PlaywrightPage(context.pages()[0] ?? (await context.newPage())),
    // A later visit, after the browser was closed and started again on the same profile.
    async revisit() {
      await context.close();
      context = await launch();
      browser.page = new PlaywrightPage(context.pages()[0] ?? (await context.newPage()));
      return browser.page;
    },
    processIds: () => markedProcesses(mark),
    async close() {
      await context.close();
      rmSync(userDataDir, { recursive: true, force: true });
    },
  };
  return browser;
}

// One Firefox serves the tests of a file one after another, each test in a browser context of its
// own, with storage, cache and service workers of its own: Firefox takes seconds to start on a fresh
// profile on a small machine. It ends once no test has had a context of it for a moment.
let firefoxInUse = null;
const kFirefoxIdleMs = 2000;

function useFirefox() {
  if (!firefoxInUse) {
    const mark = processMark();
    const inUse = { mark, users: 0, idle: null };
    inUse.instance = firefox
      .launch({
        channel: 'moz-firefox',
        executablePath: browserPath('firefox'),
        headless: true,
        firefoxUserPrefs: { 'media.autoplay.default': 1 },
        env: markedEnv(mark),
      })
      .then((instance) => {
        instance.on('disconnected', () => firefoxInUse === inUse && (firefoxInUse = null));
        return instance;
      });
    inUse.instance.catch(() => firefoxInUse === inUse && (firefoxInUse = null));
    firefoxInUse = inUse;
  }
  const inUse = firefoxInUse;
  clearTimeout(inUse.idle);
  inUse.users += 1;
  return inUse;
}

function leaveFirefox(inUse) {
  inUse.users -= 1;
  if (inUse.users > 0) return;
  inUse.idle = setTimeout(async () => {
    if (firefoxInUse === inUse) firefoxInUse = null;
    await (await inUse.instance).close();
  }, kFirefoxIdleMs);
}

async function launchFirefox(viewport) {
  const inUse = useFirefox();
  let context;
  try {
    context = await (await inUse.instance).newContext({ viewport });
  } catch (error) {
    leaveFirefox(inUse);
    throw error;
  }
  const browser = {
    page: new PlaywrightPage(await context.newPage()),
    // A later visit: the tab closed and a new one opened, with the site's storage kept.
    async revisit() {
      await browser.page.page.close();
      browser.page = new PlaywrightPage(await context.newPage());
      return browser.page;
    },
    processIds: () => markedProcesses(inUse.mark),
    async close() {
      try {
        await context.close();
      } finally {
        leaveFirefox(inUse);
      }
    },
  };
  return browser;
}

export function launchPlaywright(engine, viewport) {
  return engine === 'firefox' ? launchFirefox(viewport) : launchChromium(viewport);
}
