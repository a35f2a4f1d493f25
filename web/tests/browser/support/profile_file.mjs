// The profile my.dat: 521 CRLF-ended lines, Value1 on the second. The page keeps the user's own
// copy in the browser's storage: IndexedDB's database of the folder the program writes it into.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir } from './paths.mjs';

export const kUserProfile = '/home/web_user/.local/share/powapon/my.dat';
const kStorage = { database: '/home/web_user/.local/share', store: 'FILE_DATA' };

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

// Runs in the page: the stored file at `path` as an array of bytes (null where there is none), or
// with `bytes`, the file stored there.
function storedFile([{ database, store }, path, bytes]) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(database);
    request.onerror = () => reject(request.error);
    request.onupgradeneeded = () => {
      const files = request.result.createObjectStore(store);
      files.createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction([store], bytes ? 'readwrite' : 'readonly');
      const files = transaction.objectStore(store);
      const done = (value) => {
        db.close();
        resolve(value);
      };
      if (bytes) {
        files.put({ timestamp: new Date(), mode: 0o100644, contents: Uint8Array.from(bytes) }, path);
        transaction.oncomplete = () => done(true);
        transaction.onerror = () => reject(transaction.error);
        return;
      }
      const read = files.get(path);
      read.onsuccess = () => done(read.result ? Array.from(read.result.contents) : null);
      read.onerror = () => reject(read.error);
    };
  });
}

// The user's profile as the browser's storage holds it, or null where there is none.
export async function userProfile(page) {
  const bytes = await page.evaluate(storedFile, [kStorage, kUserProfile]);
  return bytes && Buffer.from(bytes);
}

export function replaceUserProfile(page, profile) {
  return page.evaluate(storedFile, [kStorage, kUserProfile, Array.from(profile)]);
}

// Hands the page's upload field a file, and waits for #profile-message to say something new about it.
export async function uploadProfile(page, bytes, name = 'my.dat') {
  const before = await page.text('#profile-message');
  await page.setInputFiles('#upload-profile', { name, buffer: bytes });
  await page.waitForFunction(
    (before) => {
      const now = document.getElementById('profile-message').textContent;
      return now.trim() !== '' && now !== before;
    },
    before,
    { timeout: 20000 },
  );
  return page.text('#profile-message');
}
