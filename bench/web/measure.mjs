// The web edition's cost on loopback in one engine (POWAPON_ENGINE), against a bare page measured
// in the same run in the same engine:
//   node bench/web/measure.mjs SITE_DIR BARE_DIR
// Prints the time from the icon's activation to the window and to the first title frame, the bytes
// the browser fetched before the activation, before that frame and in all (with the sizes of the
// site's files as the server sends them, brotli or gzip), and
// the CPU the browser's processes use at the title loop and from step 200 on, each over the bare
// page's.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import { join, relative } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { engine, launchBrowser } from '../../web/tests/browser/support/browser.mjs';
import { framesOf, median, pageNow, waitForFrames, waitForQuiet } from '../../web/tests/browser/support/frame_log.mjs';
import { closeProgram, kForm, kIcon, openDesktop, press, startProgram } from '../../web/tests/browser/support/program.mjs';
import { startServer } from '../../web/tests/browser/support/static_server.mjs';
import { CodedFiles } from '../../web/content_coding.mjs';

const [siteDir, bareDir] = process.argv.slice(2);
const rounds = Number(process.env.ROUNDS ?? 3);
const runSeconds = Number(process.env.RUN_SECONDS ?? 10);
const settleSeconds = Number(process.env.SETTLE_SECONDS ?? 5);
const clockTicks = 100; // USER_HZ, as /proc/PID/stat counts

// A loopback proxy in front of a server that notes every response: its path, the bytes it carried
// (head and body), the wall-clock time it ended and whether the service worker asked for it (its
// requests name the worker's script as their referrer).
function countingProxy(upstream) {
  const target = new URL(upstream);
  const log = [];
  const server = http.createServer((request, response) => {
    const forward = http.request(
      { host: target.hostname, port: target.port, path: request.url, method: request.method, headers: request.headers },
      (answer) => {
        let bytes = JSON.stringify(answer.headers).length + 20;
        answer.on('data', (chunk) => (bytes += chunk.length));
        const worker = /\/sw\.js$/.test(request.headers.referer ?? '') || request.headers['service-worker'] === 'script';
        answer.on('end', () => log.push({ path: request.url, bytes, end: Date.now(), worker }));
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
      },
    );
    forward.on('error', () => response.destroy());
    request.pipe(forward);
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        log,
        stop: () => (server.closeAllConnections(), server.close()),
      }),
    ),
  );
}

// An init script: the times, on the page's clock, of the icon's activation and of the window's showing.
function markStart() {
  const activate = (e) => e.target.closest?.('#icon') && (window.benchActivated ??= e.timeStamp);
  document.addEventListener('click', activate, true);
  new MutationObserver(() => {
    const form = document.getElementById('form1');
    if (form && !form.hidden) window.benchShown ??= performance.now();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden'] });
}

// An init script, run after the tests' observer: the stage's drawings are counted (benchDraws), and
// while benchObserve(false) holds they go past the observer to the browser's own putImageData (one
// of a frame's realm), since its checks of each drawing cost more than the drawing.
function gateObserver() {
  const prototype = CanvasRenderingContext2D.prototype;
  const observed = prototype.putImageData;
  let own = null;
  let putImageData = observed;
  window.benchDraws = 0;
  window.benchObserve = (on) => {
    if (!own) {
      const frame = document.createElement('iframe');
      frame.hidden = true;
      document.body.append(frame);
      own = frame.contentWindow.CanvasRenderingContext2D.prototype.putImageData;
    }
    putImageData = on ? observed : own;
  };
  prototype.putImageData = function (...args) {
    if (this.canvas.id === 'cg') ++window.benchDraws;
    return putImageData.apply(this, args);
  };
}

// An init script: a browser without Web Audio, where the toy runs silent.
function noWebAudio() {
  delete window.AudioContext;
  delete window.webkitAudioContext;
}

// CPU ticks of each process.
function ticksOf(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

// The CPU all the browser's processes used over a window of seconds (a process started meanwhile
// counts from nothing), and the stage's drawings in it.
async function cpuOver(browser, seconds) {
  const { page } = browser;
  const drawsBefore = await page.evaluate(() => window.benchDraws);
  const before = ticksOf(browser.processIds());
  await sleep(seconds * 1000);
  const after = ticksOf(browser.processIds());
  const draws = (await page.evaluate(() => window.benchDraws)) - drawsBefore;
  let ticks = 0;
  for (const [pid, t] of after) ticks += t - (before.get(pid) ?? 0);
  return { ms: (ticks * 1000) / clockTicks, drawsPerSecond: draws / seconds, processes: after.size };
}

async function withBrowser(fn) {
  const browser = await launchBrowser();
  try {
    return await fn(browser, browser.page);
  } finally {
    await browser.close();
  }
}

const startTimes = (page) => page.evaluate(() => ({ activated: window.benchActivated, shown: window.benchShown }));

// Waits until nothing was fetched through the proxy for two seconds.
async function fetchesEnd(proxy) {
  for (let count = -1; count !== proxy.log.length; ) {
    count = proxy.log.length;
    await sleep(2000);
  }
}

// A first visit on a fresh profile: the start's times and what was fetched before the click and
// before the first frame; then a second start in the same page, with the module compiled and the
// files in the cache; then a later visit.
function firstVisit(server, proxy) {
  server.initScripts = [markStart];
  return withBrowser(async (browser, page) => {
    proxy.log.length = 0;
    await openDesktop(page, proxy.url);
    // The visitor clicks once the page has had what it fetches by itself.
    await fetchesEnd(proxy);
    await startProgram(page);
    const [first] = await framesOf(page, 'title');
    const { activated, shown } = await startTimes(page);
    const timeOrigin = await page.evaluate(() => performance.timeOrigin);
    const before = proxy.log.filter((r) => r.end <= timeOrigin + first.time);
    const beforeClick = proxy.log.filter((r) => r.end <= timeOrigin + activated);
    await fetchesEnd(proxy);
    const bytesAll = proxy.log.reduce((s, r) => s + r.bytes, 0);

    await closeProgram(page);
    await page.waitForFunction(() => !document.getElementById('icon').disabled);
    await page.evaluate(() => (window.benchActivated = window.benchShown = undefined));
    const since = await pageNow(page);
    await page.click(kIcon);
    await page.waitForSelector(kForm);
    const [again] = await waitForFrames(page, 'title', 1, since);
    const second = await startTimes(page);

    // A later visit, once the service worker has kept the site: what it fetches from the network
    // from its opening to the first frame, and the time from the click to that frame. (Chromium
    // sends the navigation to the network while it starts the worker, and takes the worker's answer.)
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await fetchesEnd(proxy);
    const fetchedBefore = proxy.log.length;
    const later = await browser.revisit();
    await openDesktop(later, proxy.url);
    await startProgram(later);
    const [laterFirst] = await framesOf(later, 'title');
    const laterTimes = await startTimes(later);
    const laterOrigin = await later.evaluate(() => performance.timeOrigin);
    const laterFetched = proxy.log.slice(fetchedBefore).filter((r) => r.end <= laterOrigin + laterFirst.time);
    return {
      laterFirstFrameMs: laterFirst.time - laterTimes.activated,
      laterBytes: laterFetched.reduce((s, r) => s + r.bytes, 0),
      laterPaths: laterFetched.map((r) => `${sitePath(r.path)}${r.worker ? ' (worker)' : ''}`),
      shownMs: shown - activated,
      firstFrameMs: first.time - activated,
      againShownMs: second.shown - second.activated,
      againFirstFrameMs: again.time - second.activated,
      bytesBefore: before.reduce((s, r) => s + r.bytes, 0),
      pageBytesBefore: before.filter((r) => !r.worker).reduce((s, r) => s + r.bytes, 0),
      bytesAll,
      pathsBefore: before.filter((r) => !r.worker).map((r) => sitePath(r.path)),
      bytesBeforeClick: beforeClick.reduce((s, r) => s + r.bytes, 0),
      pathsBeforeClick: beforeClick.filter((r) => !r.worker).map((r) => sitePath(r.path)),
    };
  });
}

// The bare page's start, fetches and CPU, in one visit.
function bareVisit(server, proxy) {
  server.initScripts = [markStart];
  return withBrowser(async (browser, page) => {
    proxy.log.length = 0;
    await page.goto(`${proxy.url}bare.html`);
    await page.waitForFunction(() => window.bareReady);
    await page.click(kIcon);
    await page.waitForFunction(() => window.benchDraws > 0);
    const { activated, shown } = await startTimes(page);
    const firstFrame = await page.evaluate(() => window.benchFirstDraw);
    await fetchesEnd(proxy);
    await sleep(1000);
    const bytesAll = proxy.log.reduce((s, r) => s + r.bytes, 0);
    const cpu = await cpuOver(browser, runSeconds);
    return { shownMs: shown - activated, firstFrameMs: firstFrame - activated, bytesAll, cpu };
  });
}

// The title loop as it runs on, once the site is kept and the SoundFont is in and sounding (which
// the start-up of a first visit brings in the seconds after the first frame), and from step 200 on.
function oursCpu(server, silent) {
  server.initScripts = silent ? [gateObserver, noWebAudio] : [gateObserver];
  return withBrowser(async (browser, page) => {
    await openDesktop(page, server.url);
    await startProgram(page);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await sleep(settleSeconds * 1000);
    const unobserved = async () => {
      await page.evaluate(() => window.benchObserve(false));
      const cpu = await cpuOver(browser, runSeconds);
      await page.evaluate(() => window.benchObserve(true));
      return cpu;
    };
    const title = await unobserved();
    await press(page, 200);
    await waitForQuiet(page, 1000, await pageNow(page));
    const end = await unobserved();
    return { title, end };
  });
}

// Each file of the site, raw and as the server sends it to a browser that takes brotli or gzip.
async function siteFiles(dir) {
  const coded = new CodedFiles();
  const files = [];
  const walk = async (d) => {
    for (const entry of readdirSync(d, { withFileTypes: true })) {
      const path = join(d, entry.name);
      if (entry.isDirectory()) await walk(path);
      else {
        const codings = await coded.codings(path, statSync(path));
        const size = (name) => (codings[name] ?? codings.identity).length;
        files.push({ path: relative(dir, path), raw: codings.identity.length, br: size('br'), gzip: size('gzip') });
      }
    }
  };
  await walk(dir);
  return files.sort((a, b) => b.raw - a.raw);
}

const kB = (bytes) => (bytes / 1024).toFixed(1);
const fileRow = (f) => `  ${f.path.padEnd(40)} ${kB(f.raw).padStart(9)} ${kB(f.br).padStart(9)} ${kB(f.gzip).padStart(9)}`;
// A request's path as a file of the site.
const sitePath = (url) => decodeURIComponent(new URL(url, 'http://host').pathname).slice(1) || 'index.html';
// The spread of a set of figures about their median: (max - min) / median, as a percentage.
const spread = (values) => `±${((50 * (Math.max(...values) - Math.min(...values))) / median(values)).toFixed(0)}%`;

const site = await startServer(siteDir);
const bare = await startServer(bareDir);
const siteProxy = await countingProxy(site.url);
const bareProxy = await countingProxy(bare.url);
try {
  const visits = [];
  const bares = [];
  const cpu = { title: [], end: [], silentTitle: [], silentEnd: [] };
  for (let round = 0; round < rounds; ++round) {
    const runs = [
      async () => visits.push(await firstVisit(site, siteProxy)),
      async () => bares.push(await bareVisit(bare, bareProxy)),
      async () => {
        const ours = await oursCpu(site, false);
        cpu.title.push(ours.title);
        cpu.end.push(ours.end);
      },
      async () => {
        const ours = await oursCpu(site, true);
        cpu.silentTitle.push(ours.title);
        cpu.silentEnd.push(ours.end);
      },
    ];
    if (round % 2) runs.reverse();
    for (const run of runs) await run();
    process.stderr.write(`${engine}: round ${round + 1} of ${rounds} done\n`);
  }

  const files = await siteFiles(siteDir);
  const beforeClick = new Set(visits[0].pathsBeforeClick);
  const before = new Set(visits[0].pathsBefore);
  const sum = (list, key) => list.reduce((s, f) => s + f[key], 0);
  const fetchedFirst = files.filter((f) => before.has(f.path));
  const fetchedBeforeClick = files.filter((f) => beforeClick.has(f.path));
  const fetchedAfterClick = fetchedFirst.filter((f) => !beforeClick.has(f.path));

  console.log(`\n${engine}: ${rounds} rounds, medians (spread: half the range over the median); CPU of all the`);
  console.log(`browser's processes over ${runSeconds} s windows, the tests' observer of the stage out of the way.\n`);
  const row = (what, ours, bareValue, ratio, target = '') =>
    console.log(
      `${what.padEnd(48)} ${String(ours).padStart(14)} ${String(bareValue).padStart(14)} ${String(ratio).padStart(7)} ${target.padStart(8)}`,
    );
  row('measure', 'ours', 'bare', 'ratio', 'target');
  const timeRow = (what, key, bareKey = key) => {
    const ours = visits.map((v) => v[key]);
    const bareTimes = bares.map((v) => v[bareKey]);
    const [o, b] = [median(ours), median(bareTimes)];
    row(what, `${o.toFixed(0)} ${spread(ours)}`, `${b.toFixed(0)} ${spread(bareTimes)}`, (o / b).toFixed(2));
  };
  timeRow('icon to window shown, first visit (ms)', 'shownMs');
  timeRow('icon to first title frame, first visit (ms)', 'firstFrameMs');
  timeRow('icon to window shown, second start (ms)', 'againShownMs', 'shownMs');
  timeRow('icon to first title frame, second start (ms)', 'againFirstFrameMs', 'firstFrameMs');
  timeRow('icon to first title frame, later visit (ms)', 'laterFirstFrameMs', 'firstFrameMs');
  const start = median(visits.map((v) => v.firstFrameMs)) - median(bares.map((v) => v.firstFrameMs));
  row('  first visit: first frame later than bare (ms)', start.toFixed(0), '', '', '300');
  const bareBytes = median(bares.map((v) => v.bytesAll));
  const bytesRow = (what, value, target = '') => row(what, kB(value), kB(bareBytes), (value / bareBytes).toFixed(0), target);
  bytesRow('bytes fetched before the click (kB)', median(visits.map((v) => v.bytesBeforeClick)));
  bytesRow('bytes fetched from the click to the first frame (kB)', median(visits.map((v) => v.bytesBefore - v.bytesBeforeClick)));
  bytesRow('bytes fetched before the first frame, all (kB)', median(visits.map((v) => v.bytesBefore)), '600');
  bytesRow('  by the page itself (kB)', median(visits.map((v) => v.pageBytesBefore)), '600');
  row("  the page's files, brotli (kB)", kB(sum(fetchedFirst, 'br')), '', '');
  row("  the page's files, gzip (kB)", kB(sum(fetchedFirst, 'gzip')), '', '');
  bytesRow('bytes fetched in all, first visit (kB)', median(visits.map((v) => v.bytesAll)));
  bytesRow('bytes fetched by a later visit before its first frame (kB)', median(visits.map((v) => v.laterBytes)));
  row('site files, raw (kB)', kB(sum(files, 'raw')), '', '');
  row('site files, brotli (kB)', kB(sum(files, 'br')), '', '');
  row('site files, gzip (kB)', kB(sum(files, 'gzip')), '', '');
  const bareMs = bares.map((v) => v.cpu.ms);
  const b = median(bareMs);
  const cpuRow = (what, list) => {
    const ms = list.map((c) => c.ms);
    row(what, `${median(ms).toFixed(0)} ${spread(ms)}`, `${b.toFixed(0)} ${spread(bareMs)}`, (median(ms) / b).toFixed(2), '1.2');
  };
  cpuRow('CPU ms, title loop', cpu.title);
  cpuRow('CPU ms, from step 200', cpu.end);
  cpuRow('CPU ms, title loop, no Web Audio (silent)', cpu.silentTitle);
  cpuRow('CPU ms, from step 200, no Web Audio (silent)', cpu.silentEnd);
  const drawRow = (what, list) =>
    row(what, median(list.map((c) => c.drawsPerSecond)).toFixed(1), median(bares.map((v) => v.cpu.drawsPerSecond)).toFixed(1), '');
  drawRow('  stage drawings per second, title loop', cpu.title);
  drawRow('  stage drawings per second, from step 200', cpu.end);
  const processRow = (what, list) => row(what, median(list.map((c) => c.processes)), median(bares.map((v) => v.cpu.processes)), '');
  processRow("  the browser's processes counted", cpu.title);

  console.log(`\nFetched by a later visit before its first frame: ${visits[0].laterPaths.join(', ') || 'nothing'}`);
  console.log('\nFetched by the page before the click (raw, brotli, gzip kB):');
  for (const f of fetchedBeforeClick) console.log(fileRow(f));
  console.log('\nFetched by the page from the click to the first frame (raw, brotli, gzip kB):');
  for (const f of fetchedAfterClick) console.log(fileRow(f));
  console.log("\nThe site's ten largest files (raw, brotli, gzip kB):");
  for (const f of files.slice(0, 10)) console.log(fileRow(f));
} finally {
  siteProxy.stop();
  bareProxy.stop();
  await site.stop();
  await bare.stop();
}
