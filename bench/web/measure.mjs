// The web edition's cost on loopback, against a bare page measured in the same run:
//   node bench/web/measure.mjs SITE_DIR BARE_DIR
// Prints the time from the icon's activation to the first title frame, the bytes the browser
// fetched before that frame and in all (with the gzip sizes of the site's files), and the CPU the
// browser's processes use at the title loop and from step 200 on, over the bare page's.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import { join, relative } from 'node:path';
import { createInterface } from 'node:readline';
import { setTimeout as sleep } from 'node:timers/promises';
import { gzipSync } from 'node:zlib';
import { launchBrowser } from '../../web/tests/browser/support/browser.mjs';
import { webDir } from '../../web/tests/browser/support/paths.mjs';
import { waitForFrames, waitForQuiet } from '../../web/tests/browser/support/frame_log.mjs';
import { openDesktop, press, startProgram } from '../../web/tests/browser/support/program.mjs';

const [siteDir, bareDir] = process.argv.slice(2);
const rounds = Number(process.env.ROUNDS ?? 3);
const runSeconds = Number(process.env.RUN_SECONDS ?? 10);
const settleSeconds = Number(process.env.SETTLE_SECONDS ?? 5);
const clockTicks = 100; // USER_HZ, as /proc/PID/stat counts

function serve(root) {
  const options = { stdio: ['ignore', 'pipe', 'inherit'] };
  const child = spawn(process.execPath, [join(webDir, 'serve.mjs'), root, '0'], options);
  return new Promise((resolve) => {
    createInterface({ input: child.stdout }).once('line', (line) => {
      child.stdout.resume();
      resolve({ url: /(http:\S+)/.exec(line)[1], stop: () => child.kill('SIGTERM') });
    });
  });
}

// A loopback proxy in front of the server that notes every response: its path, the bytes it
// carried (head and body), the wall-clock time it ended and whether the service worker asked for it
// (its requests name the worker's script as their referrer).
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
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, log, stop: () => server.close() }),
    ),
  );
}

// The times, on the page's clock, of the icon's activation and of the window's showing.
function markStart() {
  const activate = (e) => e.target.closest?.('#icon') && (window.benchActivated ??= e.timeStamp);
  document.addEventListener('click', activate, true);
  new MutationObserver(() => {
    const form = document.getElementById('form1');
    if (form && !form.hidden) window.benchShown ??= performance.now();
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['hidden'] });
}

// CPU ticks of every process of the browser: the one started on the profile folder and all below it.
function browserTicks(userDataDir) {
  const procs = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const ticks = Number(fields[11]) + Number(fields[12]);
      procs.push({ pid: Number(pid), ppid: Number(fields[1]), ticks, cmdline });
    } catch {
      // gone meanwhile
    }
  }
  const ours = new Set(procs.filter((p) => p.cmdline.includes(`--user-data-dir=${userDataDir}`)).map((p) => p.pid));
  for (let grown = true; grown; ) {
    grown = false;
    for (const p of procs) if (!ours.has(p.pid) && ours.has(p.ppid)) grown = ours.add(p.pid);
  }
  return procs.filter((p) => ours.has(p.pid)).reduce((sum, p) => sum + p.ticks, 0);
}

async function cpuMsOver(browser, seconds) {
  const before = browserTicks(browser.userDataDir);
  await sleep(seconds * 1000);
  return ((browserTicks(browser.userDataDir) - before) * 1000) / clockTicks;
}

// A first visit on a fresh profile: the start's times and what was fetched before the first frame.
async function firstVisit(proxy) {
  const browser = await launchBrowser({ initScripts: [markStart] });
  const { page } = browser;
  try {
    proxy.log.length = 0;
    await openDesktop(page, proxy.url);
    await startProgram(page);
    const [first] = await waitForFrames(page, 'Timer3Timer', 1);
    const { activated, shown, origin } = await page.evaluate(() => ({
      activated: window.benchActivated,
      shown: window.benchShown,
      origin: performance.timeOrigin,
    }));
    const firstWall = origin + first.time;
    const before = proxy.log.filter((r) => r.end <= firstWall);
    // The rest of the visit: until nothing was fetched for two seconds.
    for (let count = -1; count !== proxy.log.length; ) {
      count = proxy.log.length;
      await sleep(2000);
    }
    // A second start in the same page, with the module compiled and the files in the cache.
    await page.locator('#form1 .title-bar button.close').click();
    await page.locator('div.message-box button', { hasText: 'OK' }).click();
    await page.waitForFunction(() => window.powaponPage.state === 'desktop');
    await page.evaluate(() => {
      window.benchActivated = window.benchShown = undefined;
    });
    const since = await page.evaluate(() => performance.now());
    await startProgram(page);
    const [again] = await waitForFrames(page, 'Timer3Timer', 1, since);
    const second = await page.evaluate(() => ({ activated: window.benchActivated, shown: window.benchShown }));
    return {
      shownMs: shown - activated,
      firstFrameMs: first.time - activated,
      againShownMs: second.shown - second.activated,
      againFirstFrameMs: again.time - second.activated,
      bytesBefore: before.reduce((s, r) => s + r.bytes, 0),
      pageBytesBefore: before.filter((r) => !r.worker).reduce((s, r) => s + r.bytes, 0),
      bytesAll: proxy.log.reduce((s, r) => s + r.bytes, 0),
      pathsBefore: before.filter((r) => !r.worker).map((r) => sitePath(r.path)),
    };
  } finally {
    await browser.close();
  }
}

async function bareCpu(bareUrl) {
  const browser = await launchBrowser();
  try {
    await browser.page.goto(bareUrl);
    await browser.page.waitForFunction(() => window.bareReady);
    await sleep(1000);
    return await cpuMsOver(browser, runSeconds);
  } finally {
    await browser.close();
  }
}

// An init script: a browser without Web Audio, where the toy runs silent.
function noWebAudio() {
  delete window.AudioContext;
  delete window.webkitAudioContext;
}

async function oursCpu(siteUrl, silent) {
  const browser = await launchBrowser({ initScripts: silent ? [noWebAudio] : [] });
  const { page } = browser;
  try {
    await openDesktop(page, siteUrl);
    await startProgram(page);
    // The title loop as it runs on: once the site is kept and the SoundFont is in and sounding,
    // which the start-up of a first visit brings in the seconds after the first frame.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await sleep(settleSeconds * 1000);
    const title = await cpuMsOver(browser, runSeconds);
    await press(page, 200);
    await waitForQuiet(page, 1000, await page.evaluate(() => performance.now()));
    const end = await cpuMsOver(browser, runSeconds);
    return { title, end };
  } finally {
    await browser.close();
  }
}

function siteFiles(dir) {
  const files = [];
  const walk = (d) => {
    for (const entry of readdirSync(d, { withFileTypes: true })) {
      const path = join(d, entry.name);
      if (entry.isDirectory()) walk(path);
      else {
        const gzip = gzipSync(readFileSync(path), { level: 9 }).length;
        files.push({ path: relative(dir, path), raw: statSync(path).size, gzip });
      }
    }
  };
  walk(dir);
  return files.sort((a, b) => b.raw - a.raw);
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const kB = (bytes) => (bytes / 1024).toFixed(1);
const fileRow = (f) => `  ${f.path.padEnd(40)} ${kB(f.raw).padStart(9)} ${kB(f.gzip).padStart(9)}`;
// A request's path as a file of the site.
const sitePath = (url) => decodeURIComponent(new URL(url, 'http://host').pathname).slice(1) || 'index.html';

const site = await serve(siteDir);
const bare = await serve(bareDir);
const proxy = await countingProxy(site.url);
try {
  const visits = [];
  const cpu = { bare: [], title: [], end: [], silentTitle: [], silentEnd: [] };
  for (let round = 0; round < rounds; ++round) {
    visits.push(await firstVisit(proxy));
    const runs = [
      async () => cpu.bare.push(await bareCpu(`${bare.url}bare.html`)),
      async () => {
        const ours = await oursCpu(site.url);
        cpu.title.push(ours.title);
        cpu.end.push(ours.end);
      },
      async () => {
        const ours = await oursCpu(site.url, true);
        cpu.silentTitle.push(ours.title);
        cpu.silentEnd.push(ours.end);
      },
    ];
    if (round % 2) runs.reverse();
    for (const run of runs) await run();
    process.stderr.write(`round ${round + 1} of ${rounds} done\n`);
  }

  const files = siteFiles(siteDir);
  const before = new Set(visits[0].pathsBefore);
  const sum = (list, key) => list.reduce((s, f) => s + f[key], 0);
  const fetchedFirst = files.filter((f) => before.has(f.path));

  console.log(`\n${rounds} rounds; CPU over ${runSeconds} s windows, all of the browser's processes; medians.\n`);
  const row = (what, value, target = '') =>
    console.log(`${what.padEnd(52)} ${String(value).padStart(12)} ${target.padStart(12)}`);
  row('measure', 'value', 'target');
  row('icon to window shown, first visit (ms)', median(visits.map((v) => v.shownMs)).toFixed(0), '300');
  const firstFrame = median(visits.map((v) => v.firstFrameMs));
  row('icon to first title frame, first visit (ms)', firstFrame.toFixed(0));
  row('  of which start-up, less the 300 ms tick (ms)', (firstFrame - 300).toFixed(0), '300');
  row('icon to window shown, second start (ms)', median(visits.map((v) => v.againShownMs)).toFixed(0), '300');
  row('icon to first title frame, second start (ms)', median(visits.map((v) => v.againFirstFrameMs)).toFixed(0));
  row('bytes fetched before the first frame, all (kB)', kB(median(visits.map((v) => v.bytesBefore))), '600');
  row('  by the page itself (kB)', kB(median(visits.map((v) => v.pageBytesBefore))), '600');
  row("  the page's files gzipped (kB)", kB(sum(fetchedFirst, 'gzip')));
  row('bytes fetched in all, first visit (kB)', kB(median(visits.map((v) => v.bytesAll))));
  row('site files, raw (kB)', kB(sum(files, 'raw')));
  row('site files, gzipped (kB)', kB(sum(files, 'gzip')));
  const b = median(cpu.bare), t = median(cpu.title), e = median(cpu.end);
  row('CPU ms, bare page', b.toFixed(0));
  row('CPU ms, title loop', t.toFixed(0));
  row('CPU ms, from step 200', e.toFixed(0));
  row('CPU title loop / bare', (t / b).toFixed(2), '1.2');
  row('CPU from step 200 / bare', (e / b).toFixed(2), '1.2');
  const st = median(cpu.silentTitle), se = median(cpu.silentEnd);
  row('CPU title loop / bare, no Web Audio (silent)', (st / b).toFixed(2), '1.2');
  row('CPU from step 200 / bare, no Web Audio (silent)', (se / b).toFixed(2), '1.2');

  console.log('\nFetched by the page before the first frame (raw, gzipped kB):');
  for (const f of fetchedFirst) console.log(fileRow(f));
  console.log('\nThe site\'s ten largest files (raw, gzipped kB):');
  for (const f of files.slice(0, 10)) console.log(fileRow(f));
} finally {
  proxy.stop();
  site.stop();
  bare.stop();
}
