// The site's server answers each request with the coding its Accept-Encoding asks for, with the
// headers a cache and the browser need to take it apart again.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { createServer, request as httpRequest } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';

const { siteHandler } = await import(join(process.env.POWAPON_WEB ?? new URL('../..', import.meta.url).pathname, 'serve.mjs'));

// A script that compresses well, a picture that is compressed already, and a file too small to gain.
const script = Buffer.from('const stage = [];\n'.repeat(400));
const picture = Buffer.from([0x89, 0x50, 0x4e, 0x47, ...Array.from({ length: 600 }, (_, i) => (i * 7919) % 256)]);
const tiny = Buffer.from('{}');

let folder;
let server;
let base;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'powapon-serve-'));
  writeFileSync(join(folder, 'page.js'), script);
  writeFileSync(join(folder, 'icon.png'), picture);
  writeFileSync(join(folder, 'tiny.json'), tiny);
  server = createServer(siteHandler(folder));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server.close();
  rmSync(folder, { recursive: true, force: true });
});

// node's fetch would take the coding apart and hide its bytes: a plain request instead.
function get(path, acceptEncoding, method = 'GET', more = {}) {
  const headers = { ...(acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding }), ...more };
  return new Promise((resolve, reject) => {
    const sent = httpRequest(`${base}${path}`, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    sent.on('error', reject);
    sent.end();
  });
}

const decoders = { br: brotliDecompressSync, gzip: gunzipSync, identity: (bytes) => bytes };

describe('a file that gains from compression', () => {
  const cases = [
    ['no header', undefined, 'identity'],
    ['an empty header', '', 'identity'],
    ['gzip alone', 'gzip', 'gzip'],
    ['br alone', 'br', 'br'],
    ["a browser's usual list", 'gzip, deflate, br', 'br'],
    ['gzip weighed above br', 'br;q=0.5, gzip;q=0.9', 'gzip'],
    ['br weighed above gzip', 'gzip;q=0.5, br;q=1.0', 'br'],
    ['br refused', 'br;q=0, gzip', 'gzip'],
    ['any coding', '*', 'br'],
    ['any coding but br', 'br;q=0, *', 'gzip'],
    ['the file as it is weighed above gzip', 'gzip;q=0.5, identity', 'identity'],
    ['only codings we do not have', 'deflate, zstd', 'identity'],
    ['upper-case names and spaces', ' GZIP ; Q=0.8 ', 'gzip'],
  ];
  for (const [what, header, coding] of cases) {
    test(`${what}: ${coding}`, async () => {
      const { status, headers, body } = await get('/page.js', header);
      assert.equal(status, 200);
      assert.equal(headers['content-encoding'], coding === 'identity' ? undefined : coding);
      assert.equal(headers.vary, 'Accept-Encoding');
      assert.equal(Number(headers['content-length']), body.length);
      assert.equal(headers['content-type'], 'text/javascript; charset=utf-8');
      assert.deepEqual(decoders[coding](body), script);
      if (coding !== 'identity') assert.ok(body.length < script.length / 4, `${coding} gave ${body.length} bytes`);
    });
  }

  test('refused even as it is, it is not acceptable', async () => {
    for (const header of ['identity;q=0', 'deflate, identity;q=0', '*;q=0']) {
      assert.equal((await get('/page.js', header)).status, 406, header);
    }
  });

  test('a HEAD has the headers of the GET and no body', async () => {
    for (const header of [undefined, 'gzip', 'br']) {
      const [got, head] = [await get('/page.js', header), await get('/page.js', header, 'HEAD')];
      assert.equal(head.status, 200);
      assert.equal(head.body.length, 0);
      for (const name of ['content-length', 'content-encoding', 'content-type', 'vary']) {
        assert.equal(head.headers[name], got.headers[name], `${name} for ${header}`);
      }
    }
  });

  // Compressed once per version of the file: a file changed on disk is not answered from the old one.
  test('a changed file is compressed again', async () => {
    const changed = Buffer.from('const button = 1;\n'.repeat(500));
    writeFileSync(join(folder, 'page.js'), changed);
    const later = new Date(Date.now() + 5000);
    utimesSync(join(folder, 'page.js'), later, later);
    try {
      for (const coding of ['br', 'gzip']) {
        assert.deepEqual(decoders[coding]((await get('/page.js', coding)).body), changed, coding);
      }
    } finally {
      writeFileSync(join(folder, 'page.js'), script);
    }
  });
});

// The browser's copy revalidated: a current one gets no body, another coding's or an older
// version's is sent again.
describe('a copy the browser has', () => {
  const ifNoneMatch = (path, coding, tag) => get(path, coding, 'GET', { 'If-None-Match': tag });

  for (const [path, coding] of [['/page.js', 'br'], ['/page.js', 'gzip'], ['/page.js', undefined], ['/icon.png', 'br']]) {
    test(`${path} in ${coding ?? 'no coding'}: current, it is not sent again`, async () => {
      const sent = await get(path, coding);
      assert.ok(sent.headers.etag, 'no entity tag');
      for (const tag of [sent.headers.etag, `W/${sent.headers.etag}`, `"other", ${sent.headers.etag}`, '*']) {
        const again = await ifNoneMatch(path, coding, tag);
        assert.equal(again.status, 304, tag);
        assert.equal(again.body.length, 0);
        assert.equal(again.headers.etag, sent.headers.etag);
      }
    });
  }

  test("another coding's copy is sent again, in the coding asked for", async () => {
    const { headers } = await get('/page.js', 'gzip');
    const again = await ifNoneMatch('/page.js', 'br', headers.etag);
    assert.equal(again.status, 200);
    assert.equal(again.headers['content-encoding'], 'br');
    assert.notEqual(again.headers.etag, headers.etag);
  });

  test("an older version's copy is sent again", async () => {
    const { headers } = await get('/page.js', 'br');
    const later = new Date(Date.now() + 10000);
    utimesSync(join(folder, 'page.js'), later, later);
    const again = await ifNoneMatch('/page.js', 'br', headers.etag);
    assert.equal(again.status, 200);
    assert.deepEqual(brotliDecompressSync(again.body), script);
  });
});

describe('a file that does not gain', () => {
  test('a compressed picture goes as it is, whatever the request takes', async () => {
    for (const header of [undefined, 'gzip, br']) {
      for (const method of ['GET', 'HEAD']) {
        const { status, headers, body } = await get('/icon.png', header, method);
        assert.equal(status, 200);
        assert.equal(headers['content-encoding'], undefined);
        assert.equal(headers.vary, undefined);
        assert.equal(Number(headers['content-length']), picture.length);
        assert.deepEqual(body, method === 'GET' ? picture : Buffer.alloc(0));
      }
    }
  });

  test('a file that compression would make larger goes as it is', async () => {
    const { headers, body } = await get('/tiny.json', 'gzip, br');
    assert.equal(headers['content-encoding'], undefined);
    assert.equal(headers.vary, 'Accept-Encoding');
    assert.deepEqual(body, tiny);
  });
});

test('a file that is not there is not found, in any coding', async () => {
  for (const header of [undefined, 'br']) assert.equal((await get('/gone.js', header)).status, 404);
});
