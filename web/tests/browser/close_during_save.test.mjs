// A close under way takes no other request: from the goodbye until the window is gone the window is
// inert, and a click on its close button while the profile is saved opens no second goodbye.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import {
  errorsOf,
  focused,
  kForm,
  kMessageBox,
  middleOf,
  openDesktop,
  readMessageBox,
  startProgram,
} from './support/program.mjs';
import { userProfile } from './support/profile_file.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

// A slow disk: every write to the browser's storage completes half a second late.
function slowStorage() {
  const { set } = Object.getOwnPropertyDescriptor(IDBTransaction.prototype, 'oncomplete');
  Object.defineProperty(IDBTransaction.prototype, 'oncomplete', {
    configurable: true,
    set(handler) {
      set.call(this, (event) => setTimeout(() => handler.call(this, event), 500));
    },
  });
}

test('clicks and keys while the profile is saved reach neither the window nor a second goodbye', async (t) => {
  server.initScripts = [slowStorage];
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);

  const close = await middleOf(page, `${kForm} .title-bar button.close`);
  await page.mouse.click(...close);
  await readMessageBox(page);
  await page.click(`${kMessageBox} .buttons button`);
  await page.mouse.click(...close);
  await page.keyboard.press('Enter');
  await page.mouse.click(...(await middleOf(page, '#cg')));
  assert.equal(await page.evaluate((form) => document.querySelector(form)?.inert, kForm), true,
    'the window took input during the save');

  await page.waitForFunction(() => !document.getElementById('form1') || document.querySelector('.message-box'), null, {
    timeout: 30000,
  });
  assert.equal(await page.count(kMessageBox), 0, 'a second goodbye opened');
  await page.waitForSelector(kForm, { state: 'detached', timeout: 30000 });
  assert.ok(await userProfile(page), 'the close kept no profile');
  await startProgram(page);
  assert.equal(await focused(page), 'BitBtn1');
  assert.deepEqual(await errorsOf(page), []);
});
