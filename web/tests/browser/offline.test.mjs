// After a first visit the service worker's cache starts the program with no network at all.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, messageBox, openDesktop, pageState, startProgram } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

test('a second launch offline starts from the cache', { timeout: 120000 }, async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { context, page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);
  // The worker is registered once the program has drawn a frame, and keeps the site when ready.
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await closeProgram(page);

  // Offline, and the server gone too, so that nothing can come from the network.
  await context.setOffline(true);
  await server.stop();
  await page.reload();
  await page.waitForFunction(() => window.powaponPage?.state === 'desktop', null, { timeout: 30000 });
  await startProgram(page);
  assert.equal(await pageState(page), 'running');
  assert.equal(await messageBox(page).count(), 0, 'a box opened offline');
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the page is not the worker\'s');
});
