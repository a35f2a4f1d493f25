// Whether Chromium's own throttling (Network.emulateNetworkConditions over CDP) holds back every
// request of the toy's first visit, or only the page's: the toy is loaded on loopback with the
// page's network emulated at 1.6 Mbit/s and 150 ms, and each request's rate as the server side saw
// it is printed with who asked for it (the page, its worklet, its service worker).
//   POWAPON_ENGINE=chromium node bench/web/cdp_throttle_check.mjs SITE_DIR
import { resolve } from 'node:path';
import { launchBrowser } from '../../web/tests/browser/support/browser.mjs';
import { kIcon } from '../../web/tests/browser/support/program.mjs';
import { startServer } from '../../web/tests/browser/support/static_server.mjs';
import { startNullSink } from '../../web/tests/music/null_sink.mjs';
import { noteFirstSound } from './first_sound.mjs';
import { startLink } from './link.mjs';

const siteDir = resolve(process.argv[2]);
const kBitsPerSecond = 1.6e6;
// An init script: how long each of the worklet's scripts took to come (window.benchModules).
function timeWorkletModules() {
  window.benchModules = [];
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = function (url, ...rest) {
    const start = performance.now();
    return addModule.call(this, url, ...rest).then((result) => {
      window.benchModules.push({ url: String(url), ms: performance.now() - start });
      return result;
    });
  };
}

const server = await startServer(siteDir, { initScripts: [noteFirstSound, timeWorkletModules] });
const link = await startLink(server.url);
const sink = await startNullSink();
process.env.PULSE_SERVER = sink.server;
const browser = await launchBrowser();
try {
  const { page } = browser.page;
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  const throughput = kBitsPerSecond / 8;
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: throughput, uploadThroughput: throughput });
  await browser.page.goto(link.url);
  await browser.page.click(kIcon);
  await browser.page.waitForFunction(() => window.powaponSeen.draws.length > 0, null, { timeout: 600000 });
  await browser.page.evaluate(() => {
    const registered = performance.now();
    navigator.serviceWorker.ready.then(() => (window.benchKept = performance.now() - registered));
  });
  await browser.page.waitForFunction(() => window.benchFirstSound && window.benchKept, null, { timeout: 600000, polling: 200 });
  await link.quiet();

  const requests = new Map();
  for (const { time, bytes, path, worker } of link.log) {
    const key = `${worker ? 'service worker' : /worklet|libfluidsynth/.test(path) ? 'worklet' : 'page'} ${path}`;
    const r = requests.get(key) ?? { first: time, last: time, bytes: 0 };
    requests.set(key, { first: Math.min(r.first, time), last: Math.max(r.last, time), bytes: r.bytes + bytes });
  }
  console.log(`Emulated: ${kBitsPerSecond / 1e6} Mbit/s. Requests of 100 kB or more, as the server sent them:`);
  for (const [key, { first, last, bytes }] of requests) {
    if (bytes < 100 * 1024) continue;
    const mbits = (bytes * 8) / 1000 / Math.max(last - first, 1);
    console.log(`  ${key.padEnd(48)} ${(bytes / 1024).toFixed(0).padStart(6)} kB in ${String(last - first).padStart(6)} ms: ${mbits.toFixed(1)} Mbit/s`);
  }
  const siteBytes = link.log.filter((e) => e.worker).reduce((sum, e) => sum + e.bytes, 0);
  const kept = await browser.page.evaluate(() => window.benchKept);
  console.log(`The service worker kept ${(siteBytes / 1024).toFixed(0)} kB within ${kept.toFixed(0)} ms of the first frame: ${((siteBytes * 8) / 1000 / kept).toFixed(1)} Mbit/s at least`);
  const modules = await browser.page.evaluate(() => window.benchModules.filter((m) => !m.url.startsWith('blob:')));
  for (const { url, ms } of modules) {
    const bytes = link.log.filter((e) => !e.worker && url.endsWith(e.path)).reduce((sum, e) => sum + e.bytes, 0);
    console.log(`  worklet's ${new URL(url).pathname}: ${(bytes / 1024).toFixed(0)} kB in ${ms.toFixed(0)} ms: ${((bytes * 8) / 1000 / ms).toFixed(1)} Mbit/s at least`);
  }
  console.log("The page's own large requests, as its resource timing saw them:");
  const entries = await browser.page.evaluate(() =>
    performance.getEntriesByType('resource').map((e) => ({ name: e.name, bytes: e.encodedBodySize, ms: e.responseEnd - e.responseStart })),
  );
  for (const { name, bytes, ms } of entries.filter((e) => e.bytes >= 100 * 1024)) {
    const mbits = (bytes * 8) / 1000 / Math.max(ms, 1);
    console.log(`  ${new URL(name).pathname.padEnd(48)} ${(bytes / 1024).toFixed(0).padStart(6)} kB in ${ms.toFixed(0).padStart(6)} ms: ${mbits.toFixed(1)} Mbit/s`);
  }
} finally {
  await browser.close();
  await link.stop();
  await server.stop();
  await sink.stop();
}
