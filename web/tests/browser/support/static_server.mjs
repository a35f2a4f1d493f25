// The site as the tests serve it: web/serve.mjs's own handler over a site folder, on a free
// loopback port, with what a test needs of the network that not every engine's driver gives:
// scripts run in the page before its own (as a browser extension would run them), files refused or
// held back, and a stop that takes the network away.
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { observePage } from './observer.mjs';
import { siteDir, webDir } from './paths.mjs';
import { sitePictures } from './stage_pictures.mjs';

const { siteHandler } = await import(join(webDir, 'serve.mjs'));

// An init script is a function, or [function, argument]: it runs with the argument as JSON.
function scriptTag(script) {
  const [fn, arg] = Array.isArray(script) ? script : [script];
  const source = `(${fn})(${arg === undefined ? '' : JSON.stringify(arg)});`;
  return `<script>${source.replace(/<\/script/gi, '<\\/script')}</script>\n`;
}

const isPage = (path) => path === '/' || path.endsWith('/') || path.endsWith('.html');

// `initScripts` run in every page the server gives, first of all its scripts, after the observer of
// the stage (where the root is a site) and of errors (observer.mjs); the set can be changed between
// visits (server.initScripts = [...]). `files` (paths) are served beside the root's, each under its
// own name.
export async function startServer(root = siteDir, { initScripts = [], files = [] } = {}) {
  const site = siteHandler(root);
  const besides = new Map(files.map((file) => [`/${basename(file)}`, siteHandler(dirname(file))]));
  const pictures = existsSync(join(root, 'app', 'cg')) ? sitePictures(root) : {};
  const withheld = new Map();
  const added = () => [[observePage, pictures], ...control.initScripts].map(scriptTag).join('');
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://host').pathname;
    const hold = [...withheld.entries()].find(([file]) => path.endsWith(`/${file}`))?.[1];
    if (hold && !(await hold.released)) {
      response.destroy();
      return;
    }
    if (besides.has(path)) {
      besides.get(path)(request, response);
      return;
    }
    if (isPage(path)) {
      const file = join(root, path.endsWith('/') ? `${path}index.html` : path);
      let html;
      try {
        html = readFileSync(file, 'utf8');
      } catch {
        site(request, response);
        return;
      }
      const first = /<meta charset[^>]*>\s*/i.exec(html) ?? /<head>\s*/i.exec(html) ?? /<html[^>]*>\s*/i.exec(html);
      const at = first ? first.index + first[0].length : 0;
      html = html.slice(0, at) + added() + html.slice(at);
      response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' });
      response.end(request.method === 'HEAD' ? undefined : html);
      return;
    }
    site(request, response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const control = {
    url: `http://127.0.0.1:${server.address().port}/`,
    initScripts,
    // The bytes the server adds to each page it gives now: its init scripts.
    addedBytes: () => Buffer.byteLength(added()),
    // The file (a path ending the request's) cannot be had: the connection is dropped.
    refuse(file) {
      withheld.set(file, { released: Promise.resolve(false) });
    },
    // The file is held back until release(true) serves it or release(false) refuses it, to the
    // requests that wait and to those after; end() serves it as ever again.
    hold(file) {
      let release;
      const hold = { released: new Promise((resolve) => (release = resolve)) };
      withheld.set(file, hold);
      return {
        release: (serve = true) => release(serve),
        end: () => {
          release(true);
          if (withheld.get(file) === hold) withheld.delete(file);
        },
      };
    },
    // The network goes: every connection is cut and nothing more is answered.
    async stop() {
      if (!server.listening) return;
      const closed = new Promise((resolve) => server.close(resolve));
      server.closeAllConnections();
      await closed;
    },
  };
  return control;
}

// A copy of the site in a temporary folder, without the files named (relative paths), removed again by remove().
export function copySite(without = []) {
  const dir = mkdtempSync(join(tmpdir(), 'powapon-site-'));
  cpSync(siteDir, dir, { recursive: true });
  for (const file of without) rmSync(join(dir, file));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
