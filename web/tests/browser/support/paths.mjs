// Where the tests find the built site, the web folder (serve.mjs, node_modules) and the browser.
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../../../..');

export const webDir = process.env.POWAPON_WEB ?? join(repo, 'web');
export const siteDir = process.env.POWAPON_SITE ?? join(repo, 'build-web', 'site');

// Debian's Chromium: POWAPON_CHROMIUM, else the first chromium on PATH.
export function chromiumPath() {
  if (process.env.POWAPON_CHROMIUM) return process.env.POWAPON_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch {
    throw new Error('no chromium on PATH; set POWAPON_CHROMIUM to the browser');
  }
}
