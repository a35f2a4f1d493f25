// The page as a user meets it: the icon on the desktop, the window, its button and the message boxes.
import { waitForFrames } from './frame_log.mjs';

export const kStageName = 'ステージ';
// Four lines, the third empty, as the desktop edition shows them.
export const kCredits = 'つくった人:ミモルテン／ポコラ\n原案・音楽:ＺＵＲＯＭＩ\n\nBY ホロタ・ザンパ';

export const kIcon = '#icon';
export const kForm = '#form1';
export const kButton = '#BitBtn1';
export const kStage = '#cg';
export const kMessageBox = 'div.message-box[role=alertdialog]';

// The page's desktop, once its icon can start the program.
export async function openDesktop(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => {
    const icon = document.getElementById('icon');
    return icon && !icon.disabled;
  });
}

// Whether the program's window is on the desktop and shown.
export function windowShown(page) {
  return page.evaluate(() => {
    const form = document.getElementById('form1');
    return !!form && !form.hidden;
  });
}

// Starts the program from the icon (by 'click' or 'Enter') and waits until the window is up and
// the title loop has drawn its first frame.
export async function startProgram(page, how = 'click') {
  if (how === 'click') await page.click(kIcon);
  else {
    await page.evaluate(() => document.getElementById('icon').focus());
    await page.keyboard.press(how);
  }
  await page.waitForSelector(kForm);
  await waitForFrames(page, 'title', 1);
}

// Presses the focused button count times with a key.
export async function press(page, count = 1, key = 'Enter') {
  for (let i = 0; i < count; ++i) await page.keyboard.press(key);
}

// The elements of a role with an accessible name: the role's attribute, or a button's own, and the
// name its aria-label gives, or its text.
export function countByRole(page, role, name) {
  return page.evaluate(
    ([role, name]) =>
      [...document.querySelectorAll(role === 'button' ? 'button, [role=button]' : `[role=${role}]`)].filter(
        (element) => (element.getAttribute('aria-label') ?? element.textContent.trim()) === name,
      ).length,
    [role, name],
  );
}

export function waitForRole(page, role, name, timeout = 10000) {
  return page.waitForFunction(
    ([role, name]) =>
      [...document.querySelectorAll(`[role=${role}]`)].some((element) => element.getAttribute('aria-label') === name),
    [role, name],
    { timeout },
  );
}

// The open message box's parts, once one is visible.
export async function readMessageBox(page, timeout = 20000) {
  await page.waitForSelector(kMessageBox, { timeout });
  return page.evaluate((selector) => {
    const boxes = document.querySelectorAll(selector);
    const box = boxes[0];
    return {
      count: boxes.length,
      name: box.getAttribute('aria-label'),
      text: box.querySelector('.message-text').textContent,
      stopIcon: box.querySelectorAll('.stop-icon').length,
      formInert: document.getElementById('form1')?.inert ?? null,
    };
  }, kMessageBox);
}

export async function dismissMessageBox(page, how = 'OK') {
  if (how === 'OK') await page.click(`${kMessageBox} .buttons button`);
  else if (how === 'close button') await page.click(`${kMessageBox} [aria-label="閉じる"]`);
  else await page.keyboard.press(how);
  await page.waitForSelector(kMessageBox, { state: 'detached', timeout: 20000 });
}

// The window's close button, its goodbye message dismissed with OK, until the window is gone.
export async function closeProgram(page) {
  await page.click(`${kForm} .title-bar button.close`);
  const goodbye = await readMessageBox(page);
  await dismissMessageBox(page, 'OK');
  await page.waitForSelector(kForm, { state: 'detached', timeout: 30000 });
  return goodbye;
}

// A box's rectangle relative to another's top left corner.
export async function boxIn(page, selector, origin) {
  const [r, o] = await Promise.all([page.box(selector), page.box(origin)]);
  return { x: r.x - o.x, y: r.y - o.y, width: r.width, height: r.height };
}

// What has the focus: an element's id, "OK" for a message box's button, else the element's tag.
export function focused(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    if (!e) return null;
    if (e.id) return e.id;
    return e.closest('.message-box') ? e.textContent : e.tagName.toLowerCase();
  });
}

// The errors the page met (and did not catch), as its observer saw them.
export function errorsOf(page) {
  return page.evaluate(() => window.powaponSeen.errors);
}

// The middle of an element.
export async function middleOf(page, selector) {
  const { x, y, width, height } = await page.box(selector);
  return [Math.round(x + width / 2), Math.round(y + height / 2)];
}
