// The window as the desktop edition draws it, from the window's table that the build writes for the
// page (form.json, which a desktop test holds against the desktop's window): its caption, its sizes,
// the button's font and its place on the desktop.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { siteDir } from './support/paths.mjs';
import { startServer } from './support/static_server.mjs';
import { boxIn, countByRole, kButton, openDesktop, startProgram } from './support/program.mjs';

const table = JSON.parse(readFileSync(join(siteDir, 'form.json'), 'utf8'));
const rect = ({ left, top, width, height }) => ({ x: left, y: top, width, height });

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

async function runningIn(t, viewport) {
  const browser = await launchBrowser({ viewport });
  t.after(() => browser.close());
  await openDesktop(browser.page, server.url);
  await startProgram(browser.page);
  return browser.page;
}

test('the tab is titled ぽわぽん and the window carries its caption', async (t) => {
  const page = await runningIn(t);
  assert.equal(await page.title(), 'ぽわぽん');
  assert.equal(await countByRole(page, 'dialog', table.caption), 1);
  assert.equal(await page.attribute('[role=dialog]', 'id'), 'form1');
  assert.equal(await page.text('#form1 .title-bar .caption'), table.caption);
});

test("the client, the stage and the button have the desktop sizes, and the button the desktop's font", async (t) => {
  const page = await runningIn(t);
  const client = '#form1 .client';
  const { width, height } = await page.box(client);
  const sizes = {
    client: { width, height },
    stage: await boxIn(page, '.client canvas#cg', client),
    button: await boxIn(page, kButton, client),
  };
  assert.deepEqual(sizes, { client: table.client, stage: rect(table.stage), button: rect(table.button) });
  assert.equal(await page.text(kButton), table.buttonCaption);
  const font = await page.evaluate((button) => {
    const { fontSize, fontWeight, fontStyle } = getComputedStyle(document.querySelector(button));
    return { pixelSize: parseFloat(fontSize), bold: Number(fontWeight) >= 700, italic: fontStyle === 'italic' };
  }, kButton);
  assert.deepEqual(font, table.buttonFont);
});

test("the window opens at the table's place on the desktop where it fits", async (t) => {
  const page = await runningIn(t, { width: 1280, height: 720 });
  const place = await boxIn(page, '#form1', '#desktop');
  assert.deepEqual([place.x, place.y], [table.left, table.top]);
});

// Narrow enough and short enough for it, and as small as WebKitGTK's MiniBrowser can be.
const kSmall = { width: 460, height: 340 };

test('in a viewport too small for that place the window is centred', async (t) => {
  const page = await runningIn(t, kSmall);
  const [win, desktop] = await Promise.all([page.box('#form1'), page.box('#desktop')]);
  assert.ok(win.width <= kSmall.width && win.height <= kSmall.height, `the window (${win.width}x${win.height}) does not fit the viewport`);
  assert.ok(table.left + win.width > kSmall.width && table.top + win.height > kSmall.height, 'the window fits its place');
  // The part of the desktop in view.
  const left = Math.max(0, desktop.x), top = Math.max(0, desktop.y);
  const right = Math.min(kSmall.width, desktop.x + desktop.width);
  const bottom = Math.min(kSmall.height, desktop.y + desktop.height);
  const [wx, wy] = [win.x + win.width / 2, win.y + win.height / 2];
  const [dx, dy] = [(left + right) / 2, (top + bottom) / 2];
  assert.ok(Math.abs(wx - dx) <= 1 && Math.abs(wy - dy) <= 1, `window centre ${wx},${wy}, desktop centre ${dx},${dy}`);
});

// A drag of the title bar moves the window by as much, and the button keeps the keyboard focus.
test('the title bar moves the window, and the button keeps the focus', async (t) => {
  const page = await runningIn(t, { width: 1280, height: 720 });
  const before = await page.box('#form1');
  const bar = await page.box('#form1 .title-bar .caption');
  const [x, y] = [Math.round(bar.x + 20), Math.round(bar.y + bar.height / 2)];
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 100, y + 50, { steps: 5 });
  await page.mouse.up();
  const after = await page.box('#form1');
  assert.deepEqual([after.x - before.x, after.y - before.y], [100, 50]);
  assert.equal(await page.activeElementId(), 'BitBtn1');
});
