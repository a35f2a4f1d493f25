// A close under way takes no other request: from the goodbye until the window is gone the window is
// inert, and a click on its close button while the profile is saved opens no second goodbye.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { form, messageBox, readMessageBox } from './support/program.mjs';
import { focused, startFromIcon, storedProfile } from './support/visitor.mjs';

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

const centre = ({ x, y, width, height }) => [x + width / 2, y + height / 2];

test('clicks and keys while the profile is saved reach neither the window nor a second goodbye', async (t) => {
  const browser = await launchBrowser({ initScripts: [slowStorage] });
  t.after(() => browser.close());
  const { page } = browser;
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url);
  await startFromIcon(page);

  const close = centre(await form(page).locator('.title-bar button.close').boundingBox());
  await page.mouse.click(...close);
  await readMessageBox(page);
  await messageBox(page).getByRole('button', { name: 'OK', exact: true }).click();
  await page.mouse.click(...close);
  await page.keyboard.press('Enter');
  await page.mouse.click(...centre(await page.locator('#cg').boundingBox()));
  assert.equal(await form(page).evaluate((e) => e.inert), true, 'the window took input during the save');

  await page.waitForFunction(() => !document.getElementById('form1') || document.querySelector('.message-box'), null, {
    timeout: 30000,
  });
  assert.equal(await messageBox(page).count(), 0, 'a second goodbye opened');
  await form(page).waitFor({ state: 'detached', timeout: 30000 });
  assert.ok(await storedProfile(page), 'the close kept no profile');
  await startFromIcon(page);
  assert.equal(await focused(page), 'BitBtn1');
  assert.deepEqual(errors, []);
});
