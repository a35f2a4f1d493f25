// The keyboard focus: the button has it whenever the window is active, a press anywhere in the
// window activates it, the frame looks inactive while the focus is elsewhere, and an open message
// box keeps the focus on its OK until it is closed.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pictureRun, sightings } from './support/stage_pictures.mjs';
import { startServer } from './support/static_server.mjs';
import { focused, kForm, kMessageBox, openDesktop, readMessageBox, startProgram } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

const kTitle = ['t1', 't2', 't3', 't4'];

async function runningIn(t) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);
  return page;
}

// How the frame looks: whether it carries the inactive look, and its title bar's colours.
const frameLook = (page) =>
  page.evaluate((form) => {
    const e = document.querySelector(form);
    return {
      inactive: e.classList.contains('inactive'),
      titleBar: getComputedStyle(e.querySelector('.title-bar')).backgroundImage,
    };
  }, kForm);

async function clickDesktop(page) {
  const desktop = await page.box('#desktop');
  await page.mouse.click(desktop.x + desktop.width - 40, desktop.y + 40);
}

// Enter presses the button: the title loop gives way to the story's first pictures.
async function expectEnterPresses(page) {
  const pressed = await page.evaluate(() => performance.now());
  await page.keyboard.press('Enter');
  await page.waitForFunction(
    ([after, title]) =>
      window.powaponSeen.draws.some((s) => s.time > after && s.picture && !title.includes(s.picture)),
    [pressed, kTitle],
    { timeout: 10000 },
  ).catch((error) => {
    throw new Error('Enter pressed nothing', { cause: error });
  });
}

// Where a press activates the window again.
const kActivators = [
  { name: 'the title bar', at: async (page) => {
    const bar = await page.box(`${kForm} .title-bar .caption`);
    return [Math.round(bar.x + 30), Math.round(bar.y + bar.height / 2)];
  } },
  { name: 'the frame', at: async (page) => {
    const frame = await page.box(kForm);
    return [Math.round(frame.x + 1), Math.round(frame.y + frame.height - 1)];
  } },
];

for (const { name, at } of kActivators) {
  test(`after a click on the desktop the window looks inactive, and a press on ${name} gives the button the focus`, async (t) => {
    const page = await runningIn(t);
    const active = await frameLook(page);
    assert.equal(active.inactive, false, 'the frame looks inactive from the start');

    await clickDesktop(page);
    assert.notEqual(await focused(page), 'BitBtn1');
    const inactive = await frameLook(page);
    assert.equal(inactive.inactive, true, 'the frame looks active without the focus');
    assert.notEqual(inactive.titleBar, active.titleBar, 'the title bar looks the same');

    await page.mouse.click(...(await at(page)));
    assert.equal(await focused(page), 'BitBtn1');
    assert.deepEqual(await frameLook(page), active);
    await expectEnterPresses(page);
  });
}

test('the window looks inactive while the focus is on the page beside it', async (t) => {
  const page = await runningIn(t);
  await page.evaluate(() => document.getElementById('download-profile').focus());
  assert.equal((await frameLook(page)).inactive, true);
  await page.click('#cg');
  await readMessageBox(page);
  await page.keyboard.press('Escape');
  await page.waitForSelector(kMessageBox, { state: 'detached' });
  assert.equal(await focused(page), 'BitBtn1');
  assert.equal((await frameLook(page)).inactive, false);
});

// Ways the focus might leave an open box.
const kWaysOut = [
  { name: 'Shift+Tab', go: (page) => page.keyboard.press('Shift+Tab') },
  { name: 'Tab, twice', go: async (page) => {
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
  } },
  { name: 'a click on the desktop beside the box', go: clickDesktop },
  { name: 'a script focusing the upload control', go: (page) => page.evaluate(() => document.getElementById('upload-profile').focus()) },
];

for (const { name, go } of kWaysOut) {
  test(`the credits box keeps the focus on OK through ${name}, and Escape closes it`, async (t) => {
    const page = await runningIn(t);
    await page.click('#cg');
    await readMessageBox(page);
    assert.equal(await focused(page), 'OK');
    await go(page);
    await page
      .waitForFunction(() => document.activeElement?.closest('.message-box'), null, { timeout: 5000 })
      .catch(async () => assert.fail(`the focus went to ${await focused(page)}`));
    assert.equal(await focused(page), 'OK');
    await page.keyboard.press('Escape');
    await page.waitForSelector(kMessageBox, { state: 'detached', timeout: 5000 });
    assert.equal(await focused(page), 'BitBtn1');
    assert.deepEqual(pictureRun(await sightings(page)).filter((p) => !kTitle.includes(p)), [], 'a key pressed the button');
  });
}
