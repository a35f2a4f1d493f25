// A browser of the engine the tests run in (POWAPON_ENGINE: chromium, firefox or webkit), on a
// profile of its own, with one page. revisit() gives the page of a later visit, with the site's
// storage kept; processIds() the pids of all the browser's processes; close() ends the browser and
// removes what it kept. Its page's hide() and show() hide the page from the visitor and show it
// again, where the engine's driver can (cannotHide says why not where it cannot).
import { launchPlaywright } from './engine_playwright.mjs';
import { launchWebKit } from './engine_webkit.mjs';
import { engine } from './paths.mjs';

export { engine };

export async function launchBrowser({ viewport = { width: 1280, height: 720 } } = {}) {
  const browser = engine === 'webkit' ? await launchWebKit(viewport) : await launchPlaywright(engine, viewport);
  browser.engine = engine;
  return browser;
}
