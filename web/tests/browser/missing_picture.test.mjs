// A picture missing from the site is reported, with the stop icon and the desktop's text, at the
// press that needs it, and the program goes on.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pageNow, waitForFrames } from './support/frame_log.mjs';
import { copySite, startServer } from './support/static_server.mjs';
import {
  dismissMessageBox,
  kMessageBox,
  openDesktop,
  press,
  readMessageBox,
  startProgram,
  windowShown,
} from './support/program.mjs';

let site, server;
before(async () => {
  site = copySite(['app/cg/3.bmp']);
  server = await startServer(site.dir);
});
after(async () => {
  await server.stop();
  site.remove();
});

// The program's folder is "/powapon/" and the picture's literal "/cg/3.bmp", joined as the desktop joins them.
const kReport = 'ﾌｧｲﾙ /powapon//cg/3.bmp は開けません.';

test('the press to step 10 reports the missing 3.bmp', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);

  await press(page, 9);
  await waitForFrames(page, 'story', 2, await pageNow(page));
  assert.equal(await page.count(kMessageBox), 0, 'a box opened before step 10');

  await press(page);
  const report = await readMessageBox(page);
  assert.deepEqual(report, { count: 1, name: 'ぽわぽん', text: kReport, stopIcon: 1, formInert: true });

  await dismissMessageBox(page, 'OK');
  assert.ok(await windowShown(page));
  // The stage is drawn on.
  await page.waitForFunction(
    (after) => window.powaponSeen.draws.some((d) => d.time > after),
    await pageNow(page),
  );
});
