// The icon starts the program, and the button, which has the focus, takes presses from the keyboard.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { framesOf, pageNow, waitForFrames } from './support/frame_log.mjs';
import { startServer } from './support/static_server.mjs';
import { countByRole, kButton, kForm, kIcon, openDesktop, startProgram, windowShown } from './support/program.mjs';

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
  assert.equal(await countByRole(page, 'button', 'ぽわぽん'), 1);
  assert.equal(await page.count(`${kIcon} img`), 1);
  assert.match(await page.text(kIcon), /ぽわぽん/);
  assert.equal(await page.count(kForm), 0, 'the window is there before the program runs');
});

for (const how of ['click', 'Enter']) {
  test(`the icon starts the program by ${how}, and the button has the focus`, async (t) => {
    const page = await desktopIn(t);
    await startProgram(page, how);
    assert.ok(await windowShown(page));
    assert.equal(await page.activeElementId(), 'BitBtn1');
  });
}

// The first press ends the title loop: the story's pictures are drawn and the title's no more.
for (const how of ['Enter', 'Space', 'click']) {
  test(`${how} on the button presses it`, async (t) => {
    const page = await desktopIn(t);
    await startProgram(page);
    await waitForFrames(page, 'title', 2);
    const pressed = await pageNow(page);
    if (how === 'click') await page.click(kButton);
    else await page.keyboard.press(how);
    const [first] = await waitForFrames(page, 'story', 3, pressed);
    assert.deepEqual(await framesOf(page, 'title', first.time), [], 'the title loop went on after the press');
    assert.equal(await page.activeElementId(), 'BitBtn1');
  });
}
