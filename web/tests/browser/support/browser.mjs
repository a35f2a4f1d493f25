// Debian's Chromium through playwright-core, with a profile folder of its own that outlives a relaunch.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromiumPath, webDir } from './paths.mjs';
import { recordFrames } from './frame_log.mjs';

const { chromium } = createRequire(join(webDir, 'package.json'))('playwright-core');

const kFlags = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
];
// Sound without a gesture, as most tests want; `gestureForSound: true` leaves the browser's own rule
// that a page may start its sound only in a gesture.
const kSoundWithoutGesture = '--autoplay-policy=no-user-gesture-required';

async function launchContext(userDataDir, { initScripts = [], viewport, gestureForSound = false } = {}) {
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(),
    headless: true,
    args: gestureForSound ? kFlags : [...kFlags, kSoundWithoutGesture],
    viewport: viewport ?? { width: 1280, height: 720 },
  });
  await context.addInitScript(recordFrames);
  for (const script of initScripts) await context.addInitScript(script);
  const page = context.pages()[0] ?? (await context.newPage());
  return { context, page };
}

// A browser on a fresh profile folder. relaunch() closes it and starts it again on the same folder,
// close() ends it and removes the folder.
export async function launchBrowser(options = {}) {
  const userDataDir = mkdtempSync(join(tmpdir(), 'powapon-browser-'));
  const browser = { userDataDir, ...(await launchContext(userDataDir, options)) };
  browser.relaunch = async (again = options) => {
    await browser.context.close();
    Object.assign(browser, await launchContext(userDataDir, again));
    return browser.page;
  };
  browser.close = async () => {
    await browser.context.close();
    rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}
