// The window as the desktop edition draws it: its caption, its sizes and its place on the desktop.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { startServer } from './support/static_server.mjs';
import { boxIn, button, form, kFormCaption, openDesktop, startProgram } from './support/program.mjs';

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
  const dialog = page.getByRole('dialog', { name: kFormCaption, exact: true });
  assert.equal(await dialog.count(), 1);
  assert.equal(await dialog.getAttribute('id'), 'form1');
  assert.equal(await form(page).locator('.title-bar .caption').textContent(), kFormCaption);
});

test('the client, the stage and the button have the desktop sizes', async (t) => {
  const page = await runningIn(t);
  const client = form(page).locator('.client');
  const sizes = {
    client: await client.evaluate((e) => {
      const { width, height } = e.getBoundingClientRect();
      return { width, height };
    }),
    stage: await boxIn(page.locator('.client canvas#cg'), client),
    button: await boxIn(button(page), client),
  };
  assert.deepEqual(sizes, {
    client: { width: 251, height: 239 },
    stage: { x: 0, y: 0, width: 250, height: 200 },
    button: { x: 0, y: 200, width: 249, height: 37 },
  });
  assert.equal(await button(page).textContent(), 'なんでもまほう！');
});

test('the window opens at 277,128 of the desktop where it fits', async (t) => {
  const page = await runningIn(t, { width: 1280, height: 720 });
  const place = await boxIn(form(page), page.locator('#desktop'));
  assert.deepEqual([place.x, place.y], [277, 128]);
});

test('in a viewport too small for that place the window is centred', async (t) => {
  const page = await runningIn(t, { width: 420, height: 330 });
  const [win, desktop] = await Promise.all([form(page).boundingBox(), page.locator('#desktop').boundingBox()]);
  assert.ok(win.width <= 420 && win.height <= 330, `the window (${win.width}x${win.height}) does not fit the viewport`);
  // The part of the desktop in view.
  const left = Math.max(0, desktop.x), top = Math.max(0, desktop.y);
  const right = Math.min(420, desktop.x + desktop.width), bottom = Math.min(330, desktop.y + desktop.height);
  const [wx, wy] = [win.x + win.width / 2, win.y + win.height / 2];
  const [dx, dy] = [(left + right) / 2, (top + bottom) / 2];
  assert.ok(Math.abs(wx - dx) <= 1 && Math.abs(wy - dy) <= 1, `window centre ${wx},${wy}, desktop centre ${dx},${dy}`);
});

// A drag of the title bar moves the window by as much, and the button keeps the keyboard focus.
test('the title bar moves the window, and the button keeps the focus', async (t) => {
  const page = await runningIn(t, { width: 1280, height: 720 });
  const before = await form(page).boundingBox();
  const bar = await form(page).locator('.title-bar .caption').boundingBox();
  await page.mouse.move(bar.x + 20, bar.y + bar.height / 2);
  await page.mouse.down();
  await page.mouse.move(bar.x + 120, bar.y + bar.height / 2 + 50, { steps: 5 });
  await page.mouse.up();
  const after = await form(page).boundingBox();
  assert.deepEqual([after.x - before.x, after.y - before.y], [100, 50]);
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'BitBtn1');
});
