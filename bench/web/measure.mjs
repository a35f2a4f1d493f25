// The web edition against its anchors in one engine (POWAPON_ENGINE), all in the same run:
//   node bench/web/measure.mjs SITE_DIR
// Three pages: the bare page (the toy's window, canvas and timers, nothing played: no module, no
// files, no captions), a typical page (the same, playing the toy's first tune in a loop through
// js-synthesizer's own AudioWorklet synthesizer and MIDI player, with the site's SoundFont) and the
// toy. The bare page is anchor.html, the typical one anchor.html?music, which also loads the
// synthesizer and typical_music.js; this folder's files are served as they are, with the ones the
// typical page plays beside them, by the tests' own server. Prints the CPU of all the
// browser's processes at the title loop and from step 200 as ratios between the pages; the time
// from the click to the first frame and to the first sound on loopback and on two slower links, on
// a first visit and on a second one; and the bytes on the wire before each, on the first visit.
import { join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { engine, launchBrowser } from '../../web/tests/browser/support/browser.mjs';
import { median, pageNow, waitForQuiet } from '../../web/tests/browser/support/frame_log.mjs';
import { webDir } from '../../web/tests/browser/support/paths.mjs';
import { kIcon, press } from '../../web/tests/browser/support/program.mjs';
import { startServer } from '../../web/tests/browser/support/static_server.mjs';
import { startNullSink } from '../../web/tests/music/null_sink.mjs';
import { cpuOver, gateObserver } from './cpu.mjs';
import { launchDevtoolsChromium } from './devtools_chromium.mjs';
import { noteFirstSound } from './first_sound.mjs';
import { kLinks, startLink } from './link.mjs';

const [siteDir] = process.argv.slice(2).map((dir) => resolve(dir));
const benchDir = import.meta.dirname;
const rounds = Number(process.env.ROUNDS ?? 5);
const latencyRounds = Number(process.env.LATENCY_ROUNDS ?? 3);
const runSeconds = Number(process.env.RUN_SECONDS ?? 10);
const parts = (process.env.PARTS ?? 'cpu latency').split(/\s+/);
const kClickAfterLoadMs = 1000;
const kWaitMs = 300000;

// The files the typical page plays from, served beside the anchor pages of this folder.
const synthesizer = join(webDir, 'node_modules', 'js-synthesizer');
const kTypicalFiles = [
  join(synthesizer, 'dist', 'js-synthesizer.js'),
  join(synthesizer, 'dist', 'js-synthesizer.worklet.js'),
  join(synthesizer, 'externals', 'libfluidsynth-2.4.6.js'),
  join(siteDir, 'app', 'dat', 'uu.mid'),
  join(siteDir, 'music', 'default-GM.sf2'),
];

// An init script: the click's time on the page's clock (window.benchClicked).
function markClick() {
  document.addEventListener('click', (e) => e.target.closest?.('#icon') && (window.benchClicked ??= e.timeStamp), true);
}

const toyServer = await startServer(siteDir);
const anchorServer = await startServer(benchDir, { files: kTypicalFiles });
const toyLink = await startLink(toyServer.url);
const anchorLink = await startLink(anchorServer.url);
const sink = await startNullSink();
// The browsers play into the null sink.
process.env.PULSE_SERVER = sink.server;

const firstDraw = () => window.benchFirstDraw ?? 0;
const kPages = {
  bare: { server: anchorServer, link: anchorLink, path: 'anchor.html', sound: false, firstFrame: firstDraw },
  typical: { server: anchorServer, link: anchorLink, path: 'anchor.html?music', sound: true, firstFrame: firstDraw },
  toy: {
    server: toyServer,
    link: toyLink,
    path: '',
    sound: true,
    firstFrame: () => window.powaponSeen.draws.find((d) => d.kind === 'title' || d.kind === 'story')?.time ?? 0,
    observed: true,
  },
};

// What the test server adds to each page (its init scripts), which the link lets through unlogged.
function noteAddedBytes(which) {
  const { server, link, path } = kPages[which];
  const pathnames = which === 'toy' ? ['/', '/index.html'] : [new URL(path, 'http://host').pathname];
  for (const pathname of pathnames) link.setAdded(pathname, server.addedBytes());
}

async function withBrowser(fn) {
  const browser = await launchBrowser();
  try {
    return await fn(browser);
  } finally {
    await browser.close();
  }
}

// Opens the page (in a browser of the seam's or of devtools_chromium.mjs), clicks its icon a second
// after the load event, as a visitor does, and waits for the first frame and (where the page plays)
// the first sound: their times after the click (ms) and on the wall clock.
async function openAndClick(page, which) {
  const { link, path, sound, firstFrame } = kPages[which];
  await page.goto(link.url + path);
  await page.waitForFunction(
    () => document.readyState === 'complete' && performance.getEntriesByType('navigation')[0]?.loadEventEnd > 0,
    null,
    { timeout: kWaitMs },
  );
  const loaded = await page.evaluate(() => performance.getEntriesByType('navigation')[0].loadEventEnd);
  const wait = loaded + kClickAfterLoadMs - (await pageNow(page));
  if (wait > 0) await sleep(wait);
  await page.click(kIcon);
  const frame = await page.waitForFunction(firstFrame, null, { timeout: kWaitMs });
  const heard = sound ? await page.waitForFunction(() => window.benchFirstSound?.at, null, { timeout: kWaitMs, polling: 100 }) : NaN;
  const { clicked, origin } = await page.evaluate(() => ({ clicked: window.benchClicked, origin: performance.timeOrigin }));
  return { frameMs: frame - clicked, soundMs: heard - clicked, frameWall: origin + frame, soundWall: origin + heard };
}

// A first visit on a fresh profile and a second one once the first has done its fetching (the toy's
// service worker has kept the site), over a link.
async function visits(which, link) {
  const { server, link: proxy } = kPages[which];
  server.initScripts = [markClick, noteFirstSound];
  proxy.setLink(link);
  noteAddedBytes(which);
  return withBrowser(async (browser) => {
    proxy.log.length = 0;
    const first = await openAndClick(browser.page, which);
    const bytes = { frame: proxy.bytesBefore(first.frameWall), sound: proxy.bytesBefore(first.soundWall) };
    if (which === 'toy') await browser.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await proxy.quiet();
    const second = await openAndClick(await browser.revisit(), which);
    return { first, second, bytes };
  });
}

// The CPU over a window at the title loop, once the first sound is heard, and from step 200 on.
async function cpuRun(which) {
  const { server, link, observed } = kPages[which];
  server.initScripts = observed ? [markClick, noteFirstSound, gateObserver] : [markClick, noteFirstSound];
  link.setLink(kLinks[0]);
  noteAddedBytes(which);
  return withBrowser(async (browser) => {
    const { page } = browser;
    await openAndClick(page, which);
    await link.quiet(1000);
    const measure = async () => {
      if (observed) await page.evaluate(() => window.benchObserve(false));
      const cpu = await cpuOver(browser, runSeconds);
      if (observed) await page.evaluate(() => window.benchObserve(true));
      return cpu;
    };
    const title = await measure();
    await press(page, 200);
    await waitForQuiet(page, 1000, await pageNow(page));
    const end = await measure();
    return { title, end };
  });
}

// The CPU over a window at the title loop once the first sound is heard, in a headed Chromium, and
// over one more with the tab behind another.
async function hiddenRun(which) {
  const { server, link, observed } = kPages[which];
  server.initScripts = observed ? [markClick, noteFirstSound, gateObserver] : [markClick, noteFirstSound];
  link.setLink(kLinks[0]);
  noteAddedBytes(which);
  const browser = await launchDevtoolsChromium();
  try {
    await openAndClick(browser, which);
    await link.quiet(1000);
    if (observed) await browser.evaluate(() => window.benchObserve(false));
    const shown = await cpuOver(browser, runSeconds);
    await browser.hide();
    await browser.waitForFunction(() => document.visibilityState === 'hidden');
    const hidden = await cpuOver(browser, runSeconds);
    return { shown, hidden };
  } finally {
    await browser.close();
  }
}

const kB = (bytes) => (bytes / 1024).toFixed(0);
const ms = (value) => (Number.isFinite(value) ? value.toFixed(0) : '-');
// Half the range over the median, as a percentage.
const spread = (values) => `±${((50 * (Math.max(...values) - Math.min(...values))) / median(values)).toFixed(0)}%`;
const startedAt = Date.now();
const elapsed = () => `${((Date.now() - startedAt) / 60000).toFixed(1)} min`;

function printCpu(cpu) {
  console.log(`\n${engine}: CPU of all the browser's processes over ${runSeconds} s windows, medians of ${rounds} rounds`);
  console.log('(spread: half the range over the median, of the ratios of each round)\n');
  const ratioRow = (a, b) => {
    const ratios = a.map((x, i) => x.ms / b[i].ms);
    return `${median(ratios).toFixed(2)} ${spread(ratios)}`.padStart(14);
  };
  console.log(`${'CPU'.padEnd(28)} ${'toy/bare'.padStart(14)} ${'toy/typical'.padStart(14)} ${'typical/bare'.padStart(14)}`);
  const windows = [
    ['title loop', 'title'],
    ['from step 200', 'end'],
    ['title loop, headed', 'shown'],
    ['title loop, hidden tab', 'hidden'],
  ];
  for (const [what, key] of windows) {
    if (!cpu.toy[0][key]) {
      console.log(`${what.padEnd(28)} not measured: only Chromium is driven without the drivers' focus emulation`);
      continue;
    }
    const [toy, typical, bare] = ['toy', 'typical', 'bare'].map((w) => cpu[w].map((run) => run[key]));
    console.log(`${what.padEnd(28)} ${ratioRow(toy, bare)} ${ratioRow(toy, typical)} ${ratioRow(typical, bare)}`);
  }
}

function printLatency(latency) {
  console.log(`\n${engine}: ms from the click to the first frame and to the first sound, medians of ${latencyRounds} rounds;`);
  console.log('kB on the wire before them on the first visit; the click 1 s after the load event\n');
  const header = ['link', 'page', 'frame 1st', 'sound 1st', 'frame 2nd', 'sound 2nd', 'kB<frame', 'kB<sound'];
  const widths = [18, 8, 10, 10, 10, 10, 9, 9];
  const line = (cells) => console.log(cells.map((c, i) => (i < 2 ? String(c).padEnd(widths[i]) : String(c).padStart(widths[i]))).join(' '));
  line(header);
  for (const link of kLinks) {
    for (const which of ['toy', 'typical', 'bare']) {
      const runs = latency[`${link.name}/${which}`];
      const m = (pick) => median(runs.map(pick));
      line([
        link.name,
        which,
        ms(m((r) => r.first.frameMs)),
        ms(m((r) => r.first.soundMs)),
        ms(m((r) => r.second.frameMs)),
        ms(m((r) => r.second.soundMs)),
        kB(m((r) => r.bytes.frame)),
        kPages[which].sound ? kB(m((r) => r.bytes.sound)) : '-',
      ]);
    }
  }
}

try {
  const cpu = { bare: [], typical: [], toy: [] };
  const order = Object.keys(cpu);
  for (let round = 0; parts.includes('cpu') && round < rounds; ++round) {
    for (let i = 0; i < order.length; ++i) {
      const which = order[(round + i) % order.length];
      const run = await cpuRun(which);
      if (engine === 'chromium') Object.assign(run, await hiddenRun(which));
      cpu[which].push(run);
    }
    process.stderr.write(`${engine}: CPU round ${round + 1} of ${rounds} (${elapsed()})\n`);
  }

  const latency = {};
  for (const link of parts.includes('latency') ? kLinks : []) {
    for (const which of ['toy', 'typical', 'bare']) latency[`${link.name}/${which}`] = [];
    for (let round = 0; round < latencyRounds; ++round) {
      for (const which of round % 2 ? ['typical', 'bare', 'toy'] : ['toy', 'typical', 'bare']) {
        latency[`${link.name}/${which}`].push(await visits(which, link));
      }
      process.stderr.write(`${engine}: ${link.name} round ${round + 1} of ${latencyRounds} (${elapsed()})\n`);
    }
  }

  if (parts.includes('cpu')) printCpu(cpu);
  if (parts.includes('latency')) printLatency(latency);
  console.log(`\n${engine}: one run took ${elapsed()}`);
} finally {
  await toyLink.stop();
  await anchorLink.stop();
  await toyServer.stop();
  await anchorServer.stop();
  await sink.stop();
}
