// The title loop: the four title pictures take turns on the stage, one every 300 ms.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { intervals, median, waitForFrames } from './support/frame_log.mjs';
import { pictureRun, sightings, stepsAlong } from './support/stage_pictures.mjs';
import { startServer } from './support/static_server.mjs';
import { openDesktop, startProgram } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

test('the title pictures take turns t2, t3, t4, t1, ... every 300 ms', async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);

  const ticks = await waitForFrames(page, 'title', 21);
  const gaps = intervals(ticks);
  const pace = median(gaps);
  assert.ok(Math.abs(pace - 300) <= 5, `median title tick ${pace.toFixed(1)} ms (gaps ${gaps.map(Math.round)})`);

  // The first tick shows t2, and each tick the next, never one out of turn; a tick whose picture the
  // observer took for another kind (one at most) looks like a missed one.
  const order = ['t1', 't2', 't3', 't4'];
  const run = pictureRun(await sightings(page));
  assert.ok(run.length >= 17, `the stage showed ${run.join(' ')}`);
  assert.ok(['t2', 't3'].includes(run[0]), `began with ${run[0]}`);
  const steps = run.slice(1).map((picture, i) => stepsAlong(order, run[i], picture));
  assert.ok(
    steps.every((s) => s === 1 || s === 2),
    `out of turn: ${run.join(' ')}`,
  );
  assert.ok(steps.filter((s) => s === 2).length <= 2, `pictures missed: ${run.join(' ')}`);
});
