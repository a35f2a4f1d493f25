// The profile my.dat: 521 CRLF-ended lines, Value1 on the second. The page keeps the user's own
// copy in the instance's file system, in the folder that IDBFS keeps in the browser's storage.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir } from './paths.mjs';

export const kUserProfile = '/home/web_user/.local/share/powapon/my.dat';

export const shippedProfile = (root = siteDir) => readFileSync(join(root, 'app', 'dat', 'my.dat'));

const lines = (profile) => profile.toString('latin1').split('\r\n');

export function value1(profile) {
  return Number(lines(profile)[1]);
}

export function withValue1(profile, value) {
  const all = lines(profile);
  all[1] = String(value);
  return Buffer.from(all.join('\r\n'), 'latin1');
}

// The user's profile as the running instance's file system holds it, or null where there is none.
export async function userProfile(page) {
  const bytes = await page.evaluate((path) => {
    const { FS } = window.powaponPage.module;
    return FS.analyzePath(path).exists ? Array.from(FS.readFile(path)) : null;
  }, kUserProfile);
  return bytes && Buffer.from(bytes);
}

export function replaceUserProfile(page, profile) {
  return page.evaluate(
    ([path, bytes]) => window.powaponPage.module.FS.writeFile(path, Uint8Array.from(bytes)),
    [kUserProfile, Array.from(profile)],
  );
}

// Hands the page's upload field a file, and waits for #profile-message to say something new about it.
export async function uploadProfile(page, bytes, name = 'my.dat') {
  const message = page.locator('#profile-message');
  const before = await message.textContent();
  const file = { name, mimeType: 'application/octet-stream', buffer: bytes };
  await page.locator('#upload-profile').setInputFiles(file);
  await page.waitForFunction(
    (before) => {
      const now = document.getElementById('profile-message').textContent;
      return now.trim() !== '' && now !== before;
    },
    before,
    { timeout: 20000 },
  );
  return message.textContent();
}
