// Where the tests find the built site, the web folder (serve.mjs, node_modules) and the browsers.
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');

export const webDir = process.env.POWAPON_WEB ?? join(repo, 'web');
export const siteDir = process.env.POWAPON_SITE ?? join(repo, 'build-web', 'site');

// The engine the tests run in: chromium (the default), firefox or webkit.
export const engine = process.env.POWAPON_ENGINE ?? 'chromium';

// Each program a browser needs: the setting that names it, and where Debian puts it.
const kPrograms = {
  chromium: ['POWAPON_CHROMIUM', 'command -v chromium'],
  firefox: ['POWAPON_FIREFOX', 'command -v firefox-esr || command -v firefox'],
  'webkit-driver': ['POWAPON_WEBKIT_DRIVER', 'command -v WebKitWebDriver'],
  webkit: ['POWAPON_MINIBROWSER', 'ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser'],
};

export function browserPath(program) {
  const [setting, lookUp] = kPrograms[program];
  if (process.env[setting]) return process.env[setting];
  try {
    return execFileSync('sh', ['-c', lookUp], { encoding: 'utf8' }).trim().split('\n')[0];
  } catch {
    throw new Error(`no ${program} found; set ${setting} to it`);
  }
}
