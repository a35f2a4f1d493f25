// The page's own static server (web/serve.mjs) over a site folder, on a free loopback port.
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { siteDir, webDir } from './paths.mjs';

export async function startServer(root = siteDir) {
  const child = spawn(process.execPath, [join(webDir, 'serve.mjs'), root, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  const lines = createInterface({ input: child.stdout });
  const url = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`serve.mjs ended (${code}) before it served: ${errors}`)));
    lines.once('line', (line) => {
      const match = /^Serving .* at (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
      if (match) resolve(match[1]);
      else reject(new Error(`serve.mjs said "${line}" instead of where it serves`));
    });
  });
  child.stdout.resume();
  return {
    url,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
}

// A copy of the site in a temporary folder, without the files named (relative paths), removed again by remove().
export function copySite(without = []) {
  const dir = mkdtempSync(join(tmpdir(), 'powapon-site-'));
  cpSync(siteDir, dir, { recursive: true });
  for (const file of without) rmSync(join(dir, file));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
