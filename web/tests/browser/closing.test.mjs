// Closing the window: a goodbye message, then the window is gone and the icon starts the program anew.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pageNow, waitForQuiet } from './support/frame_log.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, kForm, openDesktop, startProgram, windowShown } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

const kClosingMessages = [
  'にゃむらすらからからっっやーりーたーい!!',
  'ぴしっぴしっ',
  'ピンクと青、にゃにんむんにむにららら!!',
  '痛いのなおさなきゃだめだよ!!',
  'ヌカペム大ブーム!!',
  'チム、チム!',
];

test('the close button says goodbye, ends the program, and the icon starts it again', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);

  const goodbye = await closeProgram(page);
  const closed = await pageNow(page);
  const { text, ...box } = goodbye;
  assert.deepEqual(box, { count: 1, name: 'ぽわぽん', stopIcon: 0, formInert: true });
  assert.ok(kClosingMessages.includes(text), `the goodbye was ${JSON.stringify(text)}`);
  assert.equal(await page.count(kForm), 0);
  // The program ended with its window: nothing more is drawn.
  const quietFrom = await waitForQuiet(page, 1000, closed);
  assert.ok(quietFrom <= closed, `the stage was drawn ${Math.round(quietFrom - closed)} ms after the close`);

  await startProgram(page);
  assert.ok(await windowShown(page));
  assert.equal(await page.activeElementId(), 'BitBtn1');
});
