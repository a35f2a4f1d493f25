// Once the site has been kept, a later visit is answered by the kept copy without waiting for the
// network; a new build's files replace the kept ones, and the older build's copy goes.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from './support/browser.mjs';
import { webDir } from './support/paths.mjs';
import { copySite, startServer } from './support/static_server.mjs';
import { kMessageBox, openDesktop, startProgram, windowShown } from './support/program.mjs';

let server;
before(async () => (server = await startServer()));
after(() => server.stop());

// The files a start needs, from the page itself to the title pictures.
const kStartFiles = [
  'index.html', 'page.css', 'fonts/ipagp.woff2', 'page.js', 'app_folder.js', 'message_box.js', 'window_frame.js',
  'profile_store.js', 'profile_tools.js', 'music/audio.js', 'powapon.js', 'powapon.wasm', 'app-files.json',
  'captions.atlas', 'form.json',
  'app/cg/t1.bmp', 'app/cg/t2.bmp', 'app/cg/t3.bmp', 'app/cg/t4.bmp', 'app/dat/my.dat', 'app/dat/name.dat',
];

// The build's id, as the build wrote it into the site's service worker.
const buildOf = (site) => /const BUILD = '([0-9a-f]+)'/.exec(readFileSync(join(site, 'sw.js'), 'utf8'))[1];
const keptBuilds = (page) => page.evaluate(() => caches.keys());
const cssOf = (page) => page.evaluate(() => fetch('page.css').then((response) => response.text()));

// A first visit that starts the program, after which the worker has kept the site.
async function firstVisit(page, url) {
  await openDesktop(page, url);
  await startProgram(page);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
}

test('a second visit starts from the kept copy while the server holds every file of the start back', { timeout: 120000 }, async (t) => {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await firstVisit(browser.page, `${server.url}index.html`);

  const held = kStartFiles.map((file) => server.hold(file));
  t.after(() => held.forEach((hold) => hold.end()));
  const page = await browser.revisit();
  await openDesktop(page, `${server.url}index.html`);
  await startProgram(page);
  assert.ok(await windowShown(page));
  assert.equal(await page.count(kMessageBox), 0, 'a box opened');
});

test("a new build's files replace the kept ones, and the older build's copy goes", { timeout: 120000 }, async (t) => {
  const site = copySite();
  t.after(() => site.remove());
  const own = await startServer(site.dir);
  t.after(() => own.stop());
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await firstVisit(browser.page, own.url);
  const old = buildOf(site.dir);
  assert.deepEqual(await keptBuilds(browser.page), [`powapon-${old}`]);

  // A new build: one file changed, and the worker the build writes for the site.
  const kMark = '/* the next build */';
  appendFileSync(join(site.dir, 'page.css'), `\n${kMark}\n`);
  execFileSync('cmake', [
    `-DSITE=${site.dir}`,
    `-DSOURCE=${join(webDir, 'site', 'sw.js.in')}`,
    '-P',
    join(webDir, 'site', 'service_worker.cmake'),
  ]);
  const next = buildOf(site.dir);
  assert.notEqual(next, old, 'the build id did not change with a file');

  // The visit finds the new worker, which keeps the new build and removes the old one.
  const page = await browser.revisit();
  await openDesktop(page, own.url);
  await page.waitForFunction((cache) => caches.keys().then((keys) => keys.join() === cache), `powapon-${next}`);
  assert.ok((await cssOf(page)).includes(kMark), "page.css is the old build's");

  // The next visit is the new build's, from the kept copy: the server has gone.
  await own.stop();
  const later = await browser.revisit();
  await openDesktop(later, own.url);
  await startProgram(later);
  assert.ok((await cssOf(later)).includes(kMark), "page.css is the old build's");
});
