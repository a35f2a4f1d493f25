// The benchmark's link between browser and server: what it hands on is what the server sent, its
// responses share one rate and each waits the latency, a small response is not stuck behind a large
// one, and a test server's additions to a page are let through but not counted as the site's.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, test } from 'node:test';
import { startLink } from './link.mjs';

const kBodies = {
  '/small': Buffer.alloc(3000, 1),
  '/odd': Buffer.from(Array.from({ length: 4096 * 3 + 17 }, (_, i) => i % 251)),
  '/large': Buffer.alloc(200 * 1024, 7),
  '/page.html': Buffer.from(`<script>${'x'.repeat(5000)}</script><p>the page</p>`),
};
const kAdded = 5000 + '<script></script>'.length;

let upstream;
before(async () => {
  upstream = createServer((request, response) => {
    const body = kBodies[request.url];
    response.writeHead(body ? 200 : 404, { 'Content-Length': body?.length ?? 0 });
    response.end(body);
  });
  await new Promise((resolve) => upstream.listen(0, '127.0.0.1', resolve));
});
after(() => upstream.close());

async function withLink(link, fn) {
  const proxy = await startLink(`http://127.0.0.1:${upstream.address().port}/`, link);
  try {
    return await fn(proxy);
  } finally {
    await proxy.stop();
  }
}

// Fetches a path; its body, and the times of asking, of the head and of the end.
async function timedFetch(proxy, path) {
  const asked = performance.now();
  const response = await fetch(proxy.url + path.slice(1));
  const head = performance.now();
  const body = Buffer.from(await response.arrayBuffer());
  return { body, asked, head, end: performance.now() };
}

const kLoopback = { name: 'loopback', bitsPerSecond: Infinity, latencyMs: 0 };
const kSlow = { name: '800 kbit/s 200 ms', bitsPerSecond: 800e3, latencyMs: 200 };

test('every body arrives whole and in order, on loopback and on a slow link', async () => {
  for (const link of [kLoopback, { ...kSlow, bitsPerSecond: 8e6 }]) {
    await withLink(link, async (proxy) => {
      const paths = ['/small', '/odd', '/large'];
      const bodies = await Promise.all(paths.map((path) => timedFetch(proxy, path)));
      paths.forEach((path, i) => assert.ok(bodies[i].body.equals(kBodies[path]), `${link.name}: ${path}`));
    });
  }
});

test('responses share the rate, each waits the latency, and a small one is not held behind large ones', async () => {
  const link = { ...kSlow, bitsPerSecond: 1.6e6 };
  await withLink(link, async (proxy) => {
    const large = [timedFetch(proxy, '/large'), timedFetch(proxy, '/large')];
    const small = await timedFetch(proxy, '/small');
    const both = await Promise.all(large);
    const bytesPerMs = link.bitsPerSecond / 8000;
    const shared = (2 * kBodies['/large'].length) / bytesPerMs;
    for (const r of both) assert.ok(r.end - r.head >= 0.9 * shared, `a large one took ${r.end - r.head} ms of ${shared}`);
    for (const r of [small, ...both]) assert.ok(r.head - r.asked >= 0.95 * link.latencyMs, `a head came after ${r.head - r.asked} ms`);
    assert.ok(both.every((r) => small.end < r.end), 'the small response ended after the large ones');
  });
});

test("a test server's additions to a page go through whole but are not logged as the site's bytes", async () => {
  await withLink(kSlow, async (proxy) => {
    proxy.setAdded('/page.html', kAdded);
    const { body } = await timedFetch(proxy, '/page.html');
    assert.ok(body.equals(kBodies['/page.html']));
    const logged = proxy.log.filter((e) => e.path === '/page.html');
    const head = logged[0].bytes;
    assert.equal(logged.reduce((sum, e) => sum + e.bytes, 0) - head, kBodies['/page.html'].length - kAdded);
  });
});

test('bytesBefore counts what was handed on up to a moment', async () => {
  await withLink(kSlow, async (proxy) => {
    const { end } = await timedFetch(proxy, '/odd');
    const wall = Date.now() - (performance.now() - end);
    assert.ok(proxy.bytesBefore(wall + 50) >= kBodies['/odd'].length);
    assert.equal(proxy.bytesBefore(wall - 60000), 0);
  });
});
