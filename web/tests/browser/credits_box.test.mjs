// A click on the stage opens the credits over the window; the stage keeps moving behind them.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pageNow, waitForFrames } from './support/frame_log.mjs';
import { startServer } from './support/static_server.mjs';
import {
  dismissMessageBox,
  form,
  messageBox,
  openDesktop,
  pageState,
  readMessageBox,
  startProgram,
} from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

// Four lines, the third empty, as the desktop edition shows them.
const kCredits = 'つくった人:ミモルテン／ポコラ\n原案・音楽:ＺＵＲＯＭＩ\n\nBY ホロタ・ザンパ';

for (const how of ['OK', 'Escape', 'close button']) {
  test(`the credits box shows the credits and closes by ${how}`, async (t) => {
    const browser = await launchBrowser();
    t.after(() => browser.close());
    const { page } = browser;
    await openDesktop(page, server.url);
    await startProgram(page);

    await page.locator('#cg').click();
    const box = await readMessageBox(page);
    const expected = { count: 1, name: 'ぽわぽん', text: kCredits, stopIcon: 0, formInert: true };
    assert.deepEqual(box, expected);
    const opened = await pageNow(page);
    await waitForFrames(page, 'Timer3Timer', 2, opened);
    assert.equal(await messageBox(page).count(), 1, 'the box went away by itself');

    await dismissMessageBox(page, how);
    assert.equal(await form(page).evaluate((e) => e.inert), false, 'the window stayed inert');
    assert.equal(await pageState(page), 'running');
    await waitForFrames(page, 'Timer3Timer', 1, await pageNow(page));
  });
}
