// A key held down presses once: the auto-repeated keydowns that follow press neither the button nor
// a message box's OK.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pictureRun, sightings } from './support/stage_pictures.mjs';
import { copySite, startServer } from './support/static_server.mjs';
import {
  dismissMessageBox,
  focused,
  kMessageBox,
  openDesktop,
  press,
  readMessageBox,
  startProgram,
} from './support/program.mjs';

// The site, and a copy without 3.bmp, whose press to step 10 opens an error report.
let server, site, siteWithout3;
before(async () => {
  server = await startServer();
  site = copySite(['app/cg/3.bmp']);
  siteWithout3 = await startServer(site.dir);
});
after(async () => {
  await Promise.all([server.stop(), siteWithout3.stop()]);
  site.remove();
});

const kRepeats = 9;
const kTitle = ['t1', 't2', 't3', 't4'];
// Steps 1 to 9 flip 1 and 2; step 10 brings 3, 4 and 5.
const kStepOne = ['1', '2'];

async function runningIn(t, url = server.url) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, url);
  await startProgram(page);
  return page;
}

// The key goes down, repeats kRepeats times while held, and comes up.
const hold = (page, key) => page.keyboard.hold(key, kRepeats);

// The pictures the stage showed after a moment, once it has shown `count` of them.
async function picturesShown(page, after, count) {
  await page.waitForFunction(
    ([after, count]) => window.powaponSeen.draws.filter((s) => s.time > after && s.picture).length >= count,
    [after, count],
    { timeout: 30000 },
  );
  return pictureRun(await sightings(page, after));
}

const now = (page) => page.evaluate(() => performance.now());

test('Enter held on the button presses it once', async (t) => {
  const page = await runningIn(t);
  const held = await now(page);
  await hold(page, 'Enter');
  const shown = await picturesShown(page, held, 6);
  assert.deepEqual(new Set(shown.filter((p) => !kTitle.includes(p))), new Set(kStepOne), `the stage showed ${shown}`);
  assert.equal(await focused(page), 'BitBtn1');
});

test('Enter held to close the credits closes them and presses nothing', async (t) => {
  const page = await runningIn(t);
  await page.click('#cg');
  await readMessageBox(page);
  const held = await now(page);
  await hold(page, 'Enter');
  await page.waitForSelector(kMessageBox, { state: 'detached', timeout: 10000 });
  // The title loop goes on: three of its frames, and no picture of the story.
  const shown = await picturesShown(page, held, 3);
  assert.deepEqual(shown.filter((p) => !kTitle.includes(p)), [], `the stage showed ${shown}`);
  assert.equal(await focused(page), 'BitBtn1');
});

test('Enter held through the press that opens an error report leaves the report open', async (t) => {
  const page = await runningIn(t, siteWithout3.url);
  await press(page, 9);
  await hold(page, 'Enter');
  const report = await readMessageBox(page);
  assert.equal(report.text, 'ﾌｧｲﾙ /powapon//cg/3.bmp は開けません.');
  assert.equal(await focused(page), 'OK', 'the focus left the report');
  await dismissMessageBox(page, 'Enter');
  assert.equal(await focused(page), 'BitBtn1');
});
