// The profile: written at close into the browser's storage, read back by the next start, replaced
// by an upload, and a close that cannot keep it still ends the program.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, kForm, openDesktop, startProgram } from './support/program.mjs';
import {
  replaceUserProfile,
  shippedProfile,
  uploadProfile,
  userProfile,
  value1,
  withValue1,
} from './support/profile_file.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

async function desktopIn(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await openDesktop(browser.page, server.url);
  return browser;
}

async function revisitAndStart(browser) {
  const page = await browser.revisit();
  await openDesktop(page, server.url);
  await startProgram(page);
  return page;
}

test("the first close keeps the shipped profile as the user's own, and a later visit reads it", async (t) => {
  const browser = await desktopIn(t);
  await startProgram(browser.page);
  assert.equal(await userProfile(browser.page), null, "the user's profile was there before the first close");
  await closeProgram(browser.page);

  const page = await revisitAndStart(browser);
  const kept = await userProfile(page);
  assert.ok(kept, 'no profile survived to the next visit');
  assert.ok(kept.equals(shippedProfile()), 'the kept profile differs from the shipped one');
});

test('an uploaded profile is read at start, written back at close and read by a later visit', async (t) => {
  const browser = await desktopIn(t);
  const uploaded = withValue1(shippedProfile(), 4242);
  await uploadProfile(browser.page, uploaded);
  await startProgram(browser.page);
  assert.equal(value1((await userProfile(browser.page)) ?? Buffer.alloc(0)), 4242, 'the upload is not the profile');
  // Spoilt behind the program's back: the close writes what the program read at start over it.
  await replaceUserProfile(browser.page, withValue1(uploaded, 1));
  await closeProgram(browser.page);

  const page = await revisitAndStart(browser);
  const kept = await userProfile(page);
  assert.ok(kept?.equals(uploaded), `the next visit read Value1 ${kept && value1(kept)}, not 4242`);
});

test('an upload over 64 kB is refused with a message and the stored profile stays', async (t) => {
  const browser = await desktopIn(t);
  const { page } = browser;
  const stored = withValue1(shippedProfile(), 777);
  const accepted = await uploadProfile(page, stored);
  const large = Buffer.concat([stored, Buffer.alloc(64 * 1024 + 1 - stored.length, 0x30)]);
  const refused = await uploadProfile(page, large);
  assert.notEqual(refused, accepted, 'the refusal reads as the acceptance did');

  await startProgram(page);
  const kept = await userProfile(page);
  assert.ok(kept?.equals(stored), `the stored profile changed: Value1 ${kept && value1(kept)}`);
});

// indexedDB.open throws, as it does where the browser keeps no storage for the page.
function refuseStorage() {
  IDBFactory.prototype.open = function open() {
    throw new DOMException('storage is refused here', 'SecurityError');
  };
}

test('with the storage refused the close still ends the program, and #profile-note says so', async (t) => {
  const refusing = await startServer(undefined, { initScripts: [refuseStorage] });
  t.after(() => refusing.stop());
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, refusing.url);
  await startProgram(page);
  await closeProgram(page);
  assert.equal(await page.count(kForm), 0);
  await page.waitForSelector('#profile-note', { timeout: 10000 });
  assert.notEqual((await page.text('#profile-note')).trim(), '', '#profile-note is empty');
});
