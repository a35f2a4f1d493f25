// The page as a user meets it: the icon on the desktop, the window, its button and the message boxes.
import { waitForFrames } from './frame_log.mjs';

export const kFormCaption = 'ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ';
export const kStageName = 'ステージ';

export const icon = (page) => page.getByRole('button', { name: 'ぽわぽん', exact: true });
export const form = (page) => page.locator('#form1');
export const button = (page) => page.locator('#BitBtn1');
export const messageBox = (page) => page.locator('div.message-box[role=alertdialog]');

export function pageState(page) {
  return page.evaluate(() => window.powaponPage?.state);
}

export function waitForState(page, state, timeout = 30000) {
  return page.waitForFunction((state) => window.powaponPage?.state === state, state, { timeout });
}

export async function openDesktop(page, url) {
  await page.goto(url);
  await waitForState(page, 'desktop');
}

// Starts the program from the icon (by 'click' or 'Enter') and waits until the window is up and
// the title loop has drawn its first frame.
export async function startProgram(page, how = 'click') {
  if (how === 'click') await icon(page).click();
  else {
    await icon(page).focus();
    await page.keyboard.press(how);
  }
  await form(page).waitFor({ state: 'visible', timeout: 30000 });
  await waitForState(page, 'running');
  await waitForFrames(page, 'Timer3Timer', 1);
}

// Presses the focused button count times with a key.
export async function press(page, count = 1, key = 'Enter') {
  for (let i = 0; i < count; ++i) await page.keyboard.press(key);
}

// The open message box's parts, once one is visible.
export async function readMessageBox(page, timeout = 20000) {
  const box = messageBox(page);
  await box.waitFor({ state: 'visible', timeout });
  return {
    count: await box.count(),
    name: await box.getAttribute('aria-label'),
    text: await box.locator('.message-text').evaluate((e) => e.textContent),
    stopIcon: await box.locator('.stop-icon').count(),
    formInert: await form(page).evaluate((e) => e.inert),
  };
}

export async function dismissMessageBox(page, how = 'OK') {
  const box = messageBox(page);
  if (how === 'OK') await box.getByRole('button', { name: 'OK', exact: true }).click();
  else if (how === 'close button') await box.locator('[aria-label="閉じる"]').click();
  else await page.keyboard.press(how);
  await box.waitFor({ state: 'detached', timeout: 20000 });
}

// The window's close button, its goodbye message dismissed with OK, until the window is gone.
export async function closeProgram(page) {
  await form(page).locator('.title-bar button.close').click();
  const goodbye = await readMessageBox(page);
  await dismissMessageBox(page, 'OK');
  await form(page).waitFor({ state: 'detached', timeout: 30000 });
  await waitForState(page, 'desktop');
  return goodbye;
}

// A box's rectangle relative to another's top left corner.
export async function boxIn(locator, origin) {
  const [r, o] = await Promise.all([locator.boundingBox(), origin.boundingBox()]);
  return { x: r.x - o.x, y: r.y - o.y, width: r.width, height: r.height };
}
