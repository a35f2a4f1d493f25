// What the tests ask of a page in every engine, built on the few calls each driver gives
// (engine_playwright.mjs, engine_webkit.mjs): goto, reload, title, evaluate, keyboard (press, down,
// up, and hold, a key held while it auto-repeats), mouse, setInputFiles and screenshot. Elements are named by CSS selectors; a click is the pointer's, at
// the middle of the element, as a visitor clicks.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class PageBase {
  // Polls fn(arg) in the page until it gives something truthy, which it returns.
  async waitForFunction(fn, arg, { timeout = 30000, polling = 50 } = {}) {
    const until = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out after ${timeout} ms waiting for ${String(fn).slice(0, 200)}`);
      await sleep(polling);
    }
  }

  count(selector) {
    return this.evaluate((selector) => document.querySelectorAll(selector).length, selector);
  }

  text(selector) {
    return this.evaluate((selector) => document.querySelector(selector)?.textContent ?? null, selector);
  }

  attribute(selector, name) {
    return this.evaluate(([selector, name]) => document.querySelector(selector)?.getAttribute(name) ?? null, [
      selector,
      name,
    ]);
  }

  // The element's rectangle in the viewport, or null when there is none.
  box(selector) {
    return this.evaluate((selector) => {
      const element = document.querySelector(selector);
      if (!element) return null;
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    }, selector);
  }

  activeElementId() {
    return this.evaluate(() => document.activeElement?.id ?? null);
  }

  // Waits until the element is 'visible' (there, shown and of some size), 'attached' or 'detached'.
  waitForSelector(selector, { state = 'visible', timeout = 30000 } = {}) {
    return this.waitForFunction(
      ([selector, state]) => {
        const element = document.querySelector(selector);
        if (state === 'detached') return !element;
        if (state === 'attached') return !!element;
        if (!element || element.closest('[hidden]')) return false;
        const { width, height } = element.getBoundingClientRect();
        return width > 0 && height > 0 && getComputedStyle(element).visibility !== 'hidden';
      },
      [selector, state],
      { timeout },
    );
  }

  async click(selector) {
    await this.waitForSelector(selector);
    const { x, y, width, height } = await this.box(selector);
    await this.mouse.click(Math.round(x + width / 2), Math.round(y + height / 2));
  }
}
