// A hidden page draws nothing on the stage while the toy goes on behind it, and once shown it draws
// the stage as it is by then, at once.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pageNow, waitForFrames } from './support/frame_log.mjs';
import { startServer } from './support/static_server.mjs';
import { kButton, kStage, kStageName, openDesktop, press, startProgram } from './support/program.mjs';

let server;
before(async () => (server = await startServer(undefined, { initScripts: [watchTicksAndShowing] })));
after(() => server.stop());

// An init script: how often each interval timer of the page has fired (powaponTicks, by interval),
// and the stage's drawings just before and just after the page's own listeners heard it shown.
function watchTicksAndShowing() {
  const ticks = (window.powaponTicks = {});
  const setInterval = window.setInterval;
  window.setInterval = (fn, ms, ...rest) =>
    setInterval(
      (...args) => {
        ticks[ms] = (ticks[ms] ?? 0) + 1;
        return fn(...args);
      },
      ms,
      ...rest,
    );
  window.powaponShowings = [];
  const drawn = () => window.powaponSeen.draws.length;
  let before = 0;
  addEventListener('visibilitychange', () => (before = drawn()), { capture: true });
  addEventListener('visibilitychange', () => {
    if (!document.hidden) window.powaponShowings.push({ before, after: drawn() });
  });
}

const kTimer1 = 150;
const kTimer3 = 300;
const kCaption15 = 'ピンクと青がこーなって';

const cases = [
  {
    what: 'the title loop',
    pressesBefore: 0,
    whileHidden: async () => {},
    timer: kTimer3,
    shown: { kind: 'title', stageName: kStageName },
  },
  {
    // Step 15 puts its caption on the range's pictures: the step and the frames after it were
    // made while the page was hidden.
    what: 'the story, pressed on while hidden',
    pressesBefore: 14,
    whileHidden: (page) => page.evaluate((button) => void document.querySelector(button).click(), kButton),
    timer: kTimer1,
    shown: { kind: 'story', pictures: ['3', '4', '5'], stageName: kCaption15 },
  },
];

for (const { what, pressesBefore, whileHidden, timer, shown } of cases) {
  test(`hidden during ${what}, the page draws nothing until it is shown, then the stage as it is`, { timeout: 120000 }, async (t) => {
    const browser = await launchBrowser();
    t.after(() => browser.close());
    if (browser.cannotHide) {
      t.skip(browser.cannotHide);
      return;
    }
    const { page } = browser;
    await openDesktop(page, server.url);
    await startProgram(page);
    await press(page, pressesBefore);
    if (pressesBefore) await waitForFrames(page, 'story', 1, await pageNow(page));

    await page.hide();
    await page.waitForFunction(() => document.hidden);
    const hiddenAt = await pageNow(page);
    const ticks = await page.evaluate((timer) => window.powaponTicks[timer] ?? 0, timer);
    await whileHidden(page);
    // The toy's timer goes on: it fires twice more, however the browser slows it.
    await page.waitForFunction(([timer, ticks]) => window.powaponTicks[timer] >= ticks + 2, [timer, ticks], {
      timeout: 60000,
    });
    const drawnHidden = await page.evaluate((hiddenAt) => window.powaponSeen.draws.filter((d) => d.time >= hiddenAt), hiddenAt);
    assert.deepEqual(drawnHidden, [], 'drawn while hidden');
    assert.equal(await page.attribute(kStage, 'aria-label'), kStageName, 'the stage was named while hidden');

    await page.show();
    await page.waitForFunction(() => window.powaponShowings.length > 0);
    const [showing] = await page.evaluate(() => window.powaponShowings);
    assert.equal(showing.after - showing.before, 1, 'the stage was not drawn as the page was shown');
    const drawn = await page.evaluate((at) => window.powaponSeen.draws[at], showing.before);
    assert.equal(drawn.kind, shown.kind, `the stage showed ${drawn.picture}`);
    if (shown.pictures) assert.ok(shown.pictures.includes(drawn.picture), `the stage showed ${drawn.picture}`);
    assert.equal(await page.attribute(kStage, 'aria-label'), shown.stageName);
  });
}
