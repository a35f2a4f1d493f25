// The first save asks the browser to keep the profile's storage for good, and does not wait for the
// answer (a browser may ask the visitor first); a browser without navigator.storage saves as ever.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, errorsOf, openDesktop, startProgram } from './support/program.mjs';
import { shippedProfile, userProfile } from './support/profile_file.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

// A browser that never answers: each request is counted in the tab's session storage. An engine
// without navigator.storage (WebKitGTK) stays without it.
function persistNeverAnswered() {
  if (typeof StorageManager === 'undefined') return;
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
  server.initScripts = initScripts;
  t.after(() => (server.initScripts = []));
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await openDesktop(browser.page, server.url);
  return browser.page;
}

test('the first close asks once to keep the storage, and ends without waiting for the answer', async (t) => {
  const page = await desktopIn(t, [persistNeverAnswered]);
  // Where the engine has no navigator.storage, nothing is asked and the close keeps the profile all the same.
  const asks = (await page.evaluate(() => typeof navigator.storage?.persist === 'function')) ? 1 : 0;
  await startProgram(page);
  assert.equal(await persistRequests(page), 0, 'asked before any save');
  await closeProgram(page);
  assert.equal(await persistRequests(page), asks);
  assert.ok((await userProfile(page))?.equals(shippedProfile()), 'the close kept no profile');

  await startProgram(page);
  await closeProgram(page);
  assert.equal(await persistRequests(page), asks, 'asked again at the second close');
  assert.deepEqual(await errorsOf(page), []);
});

test('without navigator.storage the close keeps the profile', async (t) => {
  const page = await desktopIn(t, [noStorageManager]);
  await startProgram(page);
  await closeProgram(page);
  assert.ok((await userProfile(page))?.equals(shippedProfile()), 'the close kept no profile');
  assert.equal(await page.evaluate(() => document.getElementById('profile-note').hidden), true,
    'the note says the profile was not kept');
  assert.deepEqual(await errorsOf(page), []);
});
