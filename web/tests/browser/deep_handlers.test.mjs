// The handlers that a message box suspends and that run deepest: a press whose picture is missing
// (the loader's throw into the error report), the stage's credits, and the close with its goodbye and
// the profile's save (whose syncs to the browser's storage suspend it too). Again and again they
// run with half of Asyncify's data buffer, so that the build's ASYNCIFY_STACK_SIZE keeps twice what
// they use, and leave the engine's own stack much of its room; each engine's figures are printed
// as the test's diagnostics.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { pageNow, waitForFrames } from './support/frame_log.mjs';
import { copySite, startServer } from './support/static_server.mjs';
import { stacksOf, watchStacks } from './support/stack_probe.mjs';
import {
  closeProgram,
  dismissMessageBox,
  kCredits,
  errorsOf,
  kStage,
  openDesktop,
  press,
  readMessageBox,
  startProgram,
} from './support/program.mjs';

let site, server;
before(async () => {
  site = copySite(['app/cg/3.bmp']);
  server = await startServer(site.dir);
});
after(async () => {
  await server.stop();
  site.remove();
});

const kReport = 'ﾌｧｲﾙ /powapon//cg/3.bmp は開けません.';
const kPress = 'powapon_bitbtn1_click', kStageClick = 'powapon_cg_click', kClose = 'powapon_form_close';
const kRuns = 3, kReportsEachRun = 3;

async function drawsOn(page) {
  await page.waitForFunction((after) => window.powaponSeen.draws.some((d) => d.time > after), await pageNow(page));
}

// One run of the program: to the step that needs 3.bmp, its report again and again, the credits,
// and the close.
async function deepRun(page) {
  await startProgram(page);
  await press(page, 9);
  await waitForFrames(page, 'story', 2, await pageNow(page));
  for (let i = 0; i < kReportsEachRun; ++i) {
    await press(page);
    assert.equal((await readMessageBox(page)).text, kReport);
    await dismissMessageBox(page, 'OK');
    await drawsOn(page);
  }
  await page.click(kStage);
  assert.equal((await readMessageBox(page)).text, kCredits);
  await dismissMessageBox(page, 'Escape');
  await drawsOn(page);
  await closeProgram(page);
}

const most = (values) => Math.max(...values);

test('the deepest handlers run again and again with half the Asyncify buffer and much of the engine stack left', async (t) => {
  server.initScripts = [[watchStacks, { probe: [kPress, kStageClick, kClose], asyncifyShare: 0.5 }]];
  t.after(() => (server.initScripts = []));
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);

  try {
    for (let run = 0; run < kRuns; ++run) await deepRun(page);
    await startProgram(page);
  } catch (error) {
    const { unwinds } = await stacksOf(page);
    throw new Error(`stopped with the errors ${JSON.stringify(await errorsOf(page))} after the unwinds ` +
      JSON.stringify(unwinds), { cause: error });
  }
  assert.deepEqual(await errorsOf(page), []);

  const { unwinds, depths, shallow, cStackSize } = await stacksOf(page);
  const unwindsOf = (handler) => unwinds.filter((u) => u.handler === handler);
  assert.equal(unwindsOf(kPress).length, kRuns * kReportsEachRun);
  assert.equal(unwindsOf(kStageClick).length, kRuns);
  // The goodbye, then the save's syncs.
  assert.ok(unwindsOf(kClose).length >= 2 * kRuns, `the closes unwound ${unwindsOf(kClose).length} times`);

  const room = most(shallow);
  for (const handler of [kPress, kStageClick, kClose]) {
    const { headroom, cStack } = depths[handler];
    const used = most(unwindsOf(handler).map((u) => u.used));
    t.diagnostic(
      `${handler}: Asyncify data ${used} of ${unwinds[0].size} bytes; engine stack ${headroom} of ${room} ` +
        `probe frames left (${(room - headroom)} used, ${((100 * headroom) / room).toFixed(1)}%); ` +
        `C++ stack ${cStack} of ${cStackSize} bytes`,
    );
    // Loose: the probe's frames differ with the tier its function runs in at each point.
    assert.ok(headroom >= room / 4, `${handler} left ${headroom} of ${room} probe frames`);
  }
});

test("an Asyncify buffer narrower than a handler's unwind stops the program with an error", async (t) => {
  server.initScripts = [[watchStacks, { asyncifyBytes: 16 }]];
  t.after(() => (server.initScripts = []));
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const { page } = browser;
  await openDesktop(page, server.url);
  await startProgram(page);

  await page.click(kStage);
  const errors = await page.waitForFunction(() => window.powaponSeen.errors.length && window.powaponSeen.errors);
  // WebKit words it "Unreachable code should not be executed".
  assert.match(errors.join('\n'), /Aborted\(RuntimeError: unreachable/i);
  const { unwinds } = await stacksOf(page);
  assert.equal(unwinds.length, 1);
  assert.ok(unwinds[0].used > 16, `the credits' unwind took ${unwinds[0].used} bytes`);
});
