// The icon starts the program, and the button, which has the focus, takes presses from the keyboard.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { framesOf, pageNow, waitForFrames } from './support/frame_log.mjs';
import { startServer } from './support/static_server.mjs';
import { button, form, icon, openDesktop, pageState, startProgram } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

async function desktopIn(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await openDesktop(browser.page, server.url);
  return browser.page;
}

test('the desktop shows the icon alone, named ぽわぽん, with its picture and label', async (t) => {
  const page = await desktopIn(t);
  assert.equal(await icon(page).count(), 1);
  assert.equal(await icon(page).getAttribute('id'), 'icon');
  assert.equal(await icon(page).locator('img').count(), 1);
  assert.match(await icon(page).textContent(), /ぽわぽん/);
  assert.equal(await form(page).count(), 0, 'the window is there before the program runs');
  assert.equal(await pageState(page), 'desktop');
});

for (const how of ['click', 'Enter']) {
  test(`the icon starts the program by ${how}, and the button has the focus`, async (t) => {
    const page = await desktopIn(t);
    await startProgram(page, how);
    assert.equal(await pageState(page), 'running');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'BitBtn1');
    assert.ok(await page.evaluate(() => window.powaponPage.module !== null), 'no module instance');
  });
}

// The first press ends the title loop: Timer1 starts drawing the story and Timer3 draws no more.
for (const how of ['Enter', 'Space', 'click']) {
  test(`${how} on the button presses it`, async (t) => {
    const page = await desktopIn(t);
    await startProgram(page);
    await waitForFrames(page, 'Timer3Timer', 2);
    const pressed = await pageNow(page);
    if (how === 'click') await button(page).click();
    else await page.keyboard.press(how);
    const [first] = await waitForFrames(page, 'Timer1Timer', 3, pressed);
    assert.deepEqual(await framesOf(page, 'Timer3Timer', first.time), [], 'the title loop went on after the press');
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'BitBtn1');
  });
}
