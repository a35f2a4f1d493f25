// A browser without IndexedDB, or one whose indexedDB refuses to be read: the program runs with its
// boxes as ever, and the close ends it with the note that the profile could not be kept.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import {
  closeProgram,
  dismissMessageBox,
  kCredits,
  errorsOf,
  focused,
  kForm,
  openDesktop,
  readMessageBox,
  startProgram,
} from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());


const kBrowsers = [
  {
    name: 'no indexedDB at all',
    script: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
  },
  {
    name: 'an indexedDB that throws when it is read',
    script: () =>
      Object.defineProperty(window, 'indexedDB', {
        configurable: true,
        get() {
          throw new DOMException('The operation is insecure.', 'SecurityError');
        },
      }),
  },
];

for (const { name, script } of kBrowsers) {
  test(`with ${name} the credits and the goodbye show, and the close ends the program with the note`, async (t) => {
    server.initScripts = [script];
    t.after(() => (server.initScripts = []));
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const { page } = browser;
    await openDesktop(page, server.url);
    await startProgram(page);

    await page.click('#cg');
    const credits = await readMessageBox(page);
    assert.equal(credits.text, kCredits);
    await dismissMessageBox(page, 'Enter');
    assert.equal(await focused(page), 'BitBtn1');

    const goodbye = await closeProgram(page);
    assert.equal(goodbye.count, 1);
    assert.equal(await page.count(kForm), 0);
    await page.waitForSelector('#profile-note', { timeout: 10000 });

    await startProgram(page);
    assert.equal(await focused(page), 'BitBtn1');
    assert.deepEqual(await errorsOf(page), []);
  });
}
