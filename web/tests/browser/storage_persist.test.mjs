// The first save asks the browser to keep the profile's storage for good, and does not wait for the
// answer (a browser may ask the visitor first); a browser without navigator.storage saves as ever.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { shippedProfile } from './support/profile_file.mjs';
import { closeWindow, startFromIcon, storedProfile } from './support/visitor.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

// A browser that never answers: each request is counted in the tab's session storage.
function persistNeverAnswered() {
  StorageManager.prototype.persist = function persist() {
    sessionStorage.setItem('persist requests', String(Number(sessionStorage.getItem('persist requests')) + 1));
    return new Promise(() => {});
  };
}

function noStorageManager() {
  Object.defineProperty(Navigator.prototype, 'storage', { configurable: true, get: () => undefined });
}

const persistRequests = (page) => page.evaluate(() => Number(sessionStorage.getItem('persist requests')));

async function desktopIn(t, initScripts) {
  const browser = await launchBrowser({ initScripts });
  t.after(() => browser.close());
  await browser.page.goto(server.url);
  return browser.page;
}

test('the first close asks once to keep the storage, and ends without waiting for the answer', async (t) => {
  const page = await desktopIn(t, [persistNeverAnswered]);
  await startFromIcon(page);
  assert.equal(await persistRequests(page), 0, 'asked before any save');
  await closeWindow(page);
  assert.equal(await persistRequests(page), 1);
  assert.ok((await storedProfile(page))?.equals(shippedProfile()), 'the close kept no profile');

  await startFromIcon(page);
  await closeWindow(page);
  assert.equal(await persistRequests(page), 1, 'asked again at the second close');
});

test('without navigator.storage the close keeps the profile', async (t) => {
  const page = await desktopIn(t, [noStorageManager]);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await startFromIcon(page);
  await closeWindow(page);
  assert.ok((await storedProfile(page))?.equals(shippedProfile()), 'the close kept no profile');
  assert.equal(await page.locator('#profile-note').isVisible(), false, 'the note says the profile was not kept');
  assert.deepEqual(errors, []);
});
