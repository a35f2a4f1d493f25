// Pressed through the story: each range of steps flips through its own pictures, the stage shakes
// at the first step of each range, a caption names the stage at steps 15 to 19, and from step 200
// on the stage stands still.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { framesOf, pageNow, waitForFrames, waitForQuiet } from './support/frame_log.mjs';
import { pictureRun, sightings, stepsAlong } from './support/stage_pictures.mjs';
import { startServer } from './support/static_server.mjs';
import { countByRole, kStageName, openDesktop, press, startProgram, waitForRole, windowShown } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

// The first step of each range and the pictures its slots bak1, bak2 (and bak3) take.
const kRanges = [
  { first: 1, pictures: ['1', '2'] },
  { first: 10, pictures: ['3', '4', '5'] },
  { first: 20, pictures: ['1', '2'] },
  { first: 25, pictures: ['6', '7', '8'] },
  { first: 35, pictures: ['1', '1a'] },
  { first: 45, pictures: ['1', '1b', '1c'] },
  { first: 55, pictures: ['1', '2'] },
  { first: 60, pictures: ['9', '10'] },
  { first: 80, pictures: ['ed1', 'ed2'] },
];
const kCaption15 = 'ピンクと青がこーなって';


// From the first picture of the range that the one before did not show, the range's pictures take
// turns in slot order and no other picture shows.
async function expectFlipBook(page, range, before, pressed) {
  const own = range.pictures.filter((p) => !before.includes(p));
  const wanted = 4 * range.pictures.length;
  try {
    await page.waitForFunction(
      ([after, own, wanted]) => {
        const seen = window.powaponSeen.draws.filter((s) => s.time > after && s.picture);
        const first = seen.findIndex((s) => own.includes(s.picture));
        return first >= 0 && seen.length - first >= wanted;
      },
      [pressed, own, wanted],
      { timeout: 30000 },
    );
  } catch (error) {
    const shown = pictureRun(await sightings(page, pressed)).join(' ');
    throw new Error(`step ${range.first}: the stage showed ${shown}`, { cause: error });
  }
  const seen = await sightings(page, pressed);
  const run = pictureRun(seen.slice(seen.findIndex((s) => own.includes(s.picture))));
  const shown = `step ${range.first}: ${run.join(' ')}`;
  assert.deepEqual(
    run.filter((p) => !range.pictures.includes(p)),
    [],
    `pictures of no slot, ${shown}`,
  );
  assert.deepEqual(new Set(run), new Set(range.pictures), shown);
  const steps = run.slice(1).map((p, i) => stepsAlong(range.pictures, run[i], p));
  // A frame the observer took for a shake's (an unchanged stage) may look like a step back; a few are allowed.
  const forward = steps.filter((s) => s === 1).length;
  assert.ok(forward >= steps.length - 2, `out of slot order, ${shown}`);
}

// How many shake frames came after each of the moments given and before the next (the first
// count for those before any).
function framesBetween(frames, moments) {
  const counts = new Array(moments.length + 1).fill(0);
  for (const { time } of frames) ++counts[moments.filter((m) => m < time).length];
  return counts;
}

test('the story through step 200', { timeout: 240000 }, async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);
  assert.equal(await countByRole(page, 'img', kStageName), 1, 'the title loop names the stage');

  let step = 0;
  let before = ['t1', 't2', 't3', 't4'];
  const rangePresses = [];
  for (const range of kRanges) {
    await press(page, range.first - step - 1);
    const pressed = await pageNow(page);
    await press(page);
    rangePresses.push(pressed);
    step = range.first;
    await t.test(`from step ${range.first} the stage flips through ${range.pictures.join(', ')}`, () =>
      expectFlipBook(page, range, before, pressed),
    );
    before = range.pictures;

    if (range.first === 10) {
      await t.test(`the stage is named ${kCaption15} at step 15, ステージ at step 14`, async () => {
        await press(page, 4);
        await waitForFrames(page, 'story', 2, await pageNow(page));
        assert.equal(await countByRole(page, 'img', kStageName), 1, 'at step 14');
        await press(page);
        await waitForRole(page, 'img', kCaption15);
      });
      step = 15;
    }
    if (range.first === 20) {
      await t.test('the caption of steps 15 to 19 is gone at step 20', async () => {
        assert.equal(await countByRole(page, 'img', kStageName), 1);
      });
    }
  }

  await press(page, 200 - step);
  const pressed = await pageNow(page);
  await t.test('from step 200 on nothing is drawn and the stage keeps the last frame of step 199', async () => {
    let quietFrom;
    try {
      quietFrom = await waitForQuiet(page, 2000, pressed);
    } catch (error) {
      const late = await page.evaluate((after) => window.powaponSeen.draws.filter((f) => f.time > after).length, pressed);
      throw new Error(`${late} frames after step 200, and no end to them`, { cause: error });
    }
    assert.ok(quietFrom < pressed + 200, `frames went on ${Math.round(quietFrom - pressed)} ms after step 200`);
    const last = (await sightings(page)).at(-1);
    assert.ok(['ed1', 'ed2'].includes(last.picture), `the stage stands on ${last.picture}`);
    assert.ok(last.time < pressed + 200, 'the stage changed after step 200');
    assert.equal(await countByRole(page, 'img', kStageName), 1);
    assert.ok(await windowShown(page));
  });

  await t.test("a shake of seven frames follows each range's first press, and no other press", async () => {
    // A shake at any press other than a range's first would add its frames to that range's.
    const counts = framesBetween(await framesOf(page, 'shake'), rangePresses);
    assert.deepEqual(counts, [0, ...kRanges.map(() => 7)], 'shake frames before any press, then after each range');
  });
});
