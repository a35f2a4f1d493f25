// A click on the stage opens the credits over the window; the stage keeps moving behind them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pageNow, waitForFrames } from './support/frame_log.mjs';
import { startServer } from './support/static_server.mjs';
import {
  dismissMessageBox,
  kCredits,
  kForm,
  kMessageBox,
  kStage,
  openDesktop,
  readMessageBox,
  startProgram,
  windowShown,
} from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());


for (const how of ['OK', 'Escape', 'close button']) {
  test(`the credits box shows the credits and closes by ${how}`, async (t) => {
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const { page } = browser;
    await openDesktop(page, server.url);
    await startProgram(page);

    await page.click(kStage);
    const box = await readMessageBox(page);
    const expected = { count: 1, name: 'ぽわぽん', text: kCredits, stopIcon: 0, formInert: true };
    assert.deepEqual(box, expected);
    const opened = await pageNow(page);
    await waitForFrames(page, 'title', 2, opened);
    assert.equal(await page.count(kMessageBox), 1, 'the box went away by itself');

    await dismissMessageBox(page, how);
    assert.equal(await page.evaluate((form) => document.querySelector(form).inert, kForm), false, 'the window stayed inert');
    assert.ok(await windowShown(page));
    await waitForFrames(page, 'title', 1, await pageNow(page));
  });
}
