// Serves a folder of plain files over HTTP on the loopback address, as any static host would,
// compressed with brotli or gzip where the browser takes them and the file gains from them, with
// an entity tag by which the browser revalidates its copy:
//   node web/serve.mjs ROOT [PORT]     (PORT 8000 by default; 0 picks a free one)
// Prints "Serving ROOT at http://127.0.0.1:PORT/" once it listens.
import { createServer } from 'node:http';
import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { CodedFiles, chooseCoding, kCodings } from './content_coding.mjs';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.bmp': 'image/bmp',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.mid': 'audio/midi',
  '.sf2': 'application/octet-stream',
  '.dat': 'application/octet-stream',
  '.atlas': 'application/octet-stream',
};

// What gains from compression: text, the modules, and the pictures, tunes and data files, which are
// stored uncompressed. Not the PNG icons or the WOFF2 font, compressed already. The SoundFont's
// samples gain a little (some 7%).
const compressed = new Set([
  '.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.svg', '.bmp', '.ttf', '.mid', '.sf2',
  '.dat', '.atlas', '.txt',
]);

// The file a request names, or null when it names nothing inside the root.
async function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://host').pathname);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  let file = resolve(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return null;
  try {
    let info = await stat(file);
    if (info.isDirectory()) {
      file = join(file, 'index.html');
      info = await stat(file);
    }
    return info.isFile() ? { file, info } : null;
  } catch {
    return null;
  }
}

// Shared by every handler, so that each version of a file is compressed once.
const coded = new CodedFiles();

// A version of a file in one coding, by which a browser asks whether the copy it has is current.
const entityTag = (info, coding) =>
  `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${coding === 'identity' ? '' : `-${coding}`}"`;

const isCurrent = (request, tag) =>
  (request.headers['if-none-match'] ?? '').split(',').some((given) => [tag, '*'].includes(given.trim().replace(/^W\//, '')));

// The file's headers, and a 304 without the file when the browser's copy is current.
function answerFresh(request, response, headers, info, coding) {
  headers.ETag = entityTag(info, coding);
  if (!isCurrent(request, headers.ETag)) return false;
  response.writeHead(304, headers).end();
  return true;
}

// Answers a request with the file of the folder `root` it names.
export function siteHandler(folder) {
  const root = resolve(folder);
  return async (request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const found = await fileFor(root, request.url);
    if (!found) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
      return;
    }
    const extension = extname(found.file).toLowerCase();
    const headers = {
      'Content-Type': types[extension] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',
    };
    if (!compressed.has(extension)) {
      if (answerFresh(request, response, headers, found.info, 'identity')) return;
      response.writeHead(200, { ...headers, 'Content-Length': found.info.size });
      if (request.method === 'HEAD') response.end();
      else createReadStream(found.file).pipe(response);
      return;
    }
    headers.Vary = 'Accept-Encoding';
    let codings;
    try {
      codings = await coded.codings(found.file, found.info);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('Not found\n');
      return;
    }
    const name = chooseCoding(
      request.headers['accept-encoding'],
      kCodings.filter((coding) => codings[coding]),
    );
    if (!name) {
      response.writeHead(406, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' }).end('Not acceptable\n');
      return;
    }
    if (name !== 'identity') headers['Content-Encoding'] = name;
    if (answerFresh(request, response, headers, found.info, name)) return;
    response.writeHead(200, { ...headers, 'Content-Length': codings[name].length });
    response.end(request.method === 'HEAD' ? undefined : codings[name]);
  };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const root = resolve(process.argv[2] ?? '.');
  const server = createServer(siteHandler(root));
  server.listen(Number(process.argv[3] ?? 8000), '127.0.0.1', () => {
    console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/`);
  });
}
