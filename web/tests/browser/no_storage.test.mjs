// A browser without IndexedDB, or one whose indexedDB refuses to be read: the program runs with its
// boxes as ever, and the close ends it with the note that the profile could not be kept.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { dismissMessageBox, form, readMessageBox } from './support/program.mjs';
import { closeWindow, focused, startFromIcon } from './support/visitor.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

const kCredits = 'つくった人:ミモルテン／ポコラ\n原案・音楽:ＺＵＲＯＭＩ\n\nBY ホロタ・ザンパ';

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
    const browser = await launchBrowser({ initScripts: [script] });
    t.after(() => browser.close());
    const { page } = browser;
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(server.url);
    await startFromIcon(page);

    await page.locator('#cg').click();
    const credits = await readMessageBox(page);
    assert.equal(credits.text, kCredits);
    await dismissMessageBox(page, 'Enter');
    assert.equal(await focused(page), 'BitBtn1');

    const goodbye = await closeWindow(page);
    assert.equal(goodbye.count, 1);
    assert.equal(await form(page).count(), 0);
    await page.locator('#profile-note').waitFor({ state: 'visible', timeout: 10000 });

    await startFromIcon(page);
    assert.equal(await focused(page), 'BitBtn1');
    assert.deepEqual(errors, []);
  });
}
