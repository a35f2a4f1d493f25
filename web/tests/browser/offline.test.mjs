// After a first visit the service worker's cache starts the program with no network at all.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, kMessageBox, openDesktop, startProgram, windowShown } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

test('a second launch offline starts from the cache', { timeout: 120000 }, async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);
  // The worker is registered once the program has drawn a frame, and keeps the site when ready.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await closeProgram(page);

  // The server gone, so that nothing can come from the network.
  await server.stop();
  await page.reload();
  await page.waitForFunction(() => {
    const icon = document.getElementById('icon');
    return icon && !icon.disabled;
  });
  await startProgram(page);
  assert.ok(await windowShown(page));
  assert.equal(await page.count(kMessageBox), 0, 'a box opened offline');
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the page is not the worker's");
});
