// The page as a visitor meets it, seen only through what the page shows: the window and its boxes,
// the focus, the stage's pixels and what the browser keeps in its storage.
import { dismissMessageBox, form, icon, readMessageBox } from './program.mjs';
import { kUserProfile } from './profile_file.mjs';

// Where the page's storage keeps the user's profile: IDBFS's database for the mounted folder.
const kStoreName = kUserProfile.slice(0, kUserProfile.indexOf('/powapon/'));

// What has the focus: an element's id, "OK" for a message box's button, else the element's tag.
export const focused = (page) =>
  page.evaluate(() => {
    const e = document.activeElement;
    if (!e) return null;
    if (e.id) return e.id;
    return e.closest('.message-box') ? e.textContent : e.tagName.toLowerCase();
  });

// The icon starts the program; the window is up once its stage has drawn a frame.
export async function startFromIcon(page) {
  await icon(page).click();
  await form(page).waitFor({ state: 'visible', timeout: 30000 });
  await page.waitForFunction(
    () => {
      const cg = document.getElementById('cg');
      return cg && cg.getContext('2d').getImageData(125, 100, 1, 1).data[3] === 255;
    },
    null,
    { timeout: 30000 },
  );
}

// The close button, the goodbye dismissed with OK, until the window is gone; returns the goodbye.
export async function closeWindow(page) {
  await form(page).locator('.title-bar button.close').click();
  const goodbye = await readMessageBox(page);
  await dismissMessageBox(page, 'OK');
  await form(page).waitFor({ state: 'detached', timeout: 30000 });
  return goodbye;
}

// The user's my.dat as the browser's storage holds it, or null where it holds none.
export async function storedProfile(page) {
  const bytes = await page.evaluate(
    async ([name, path]) => {
      if (!(await indexedDB.databases()).some((d) => d.name === name)) return null;
      const request = (r) => new Promise((resolve, reject) => {
        r.onsuccess = () => resolve(r.result);
        r.onerror = () => reject(r.error);
      });
      const db = await request(indexedDB.open(name));
      try {
        if (!db.objectStoreNames.contains('FILE_DATA')) return null;
        const entry = await request(db.transaction('FILE_DATA').objectStore('FILE_DATA').get(path));
        return entry ? Array.from(entry.contents) : null;
      } finally {
        db.close();
      }
    },
    [kStoreName, kUserProfile],
  );
  return bytes && Buffer.from(bytes);
}
