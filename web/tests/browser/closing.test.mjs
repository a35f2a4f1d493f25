// Closing the window: a goodbye message, then the window is gone and the icon starts the program anew.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { closeProgram, form, openDesktop, pageState, startProgram } from './support/program.mjs';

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
  const { text, ...box } = goodbye;
  assert.deepEqual(box, { count: 1, name: 'ぽわぽん', stopIcon: 0, formInert: true });
  assert.ok(kClosingMessages.includes(text), `the goodbye was ${JSON.stringify(text)}`);
  assert.equal(await form(page).count(), 0);
  assert.ok(await page.evaluate(() => window.powaponPage.module === null), 'the instance was kept');

  await startProgram(page);
  assert.equal(await pageState(page), 'running');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'BitBtn1');
});
