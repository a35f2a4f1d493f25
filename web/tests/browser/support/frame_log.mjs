// The page's powapon:frame events, kept in window.powaponFrames from the document's start.

// An init script: runs in the page before its own scripts.
export function recordFrames() {
  window.powaponFrames = [];
  document.addEventListener('powapon:frame', (event) => {
    window.powaponFrames.push({ handler: event.detail.handler, time: event.detail.time });
  });
}

export function pageNow(page) {
  return page.evaluate(() => performance.now());
}

// The frames a handler drew after a moment of the page's clock (performance.now()).
export function framesOf(page, handler, after = -Infinity) {
  return page.evaluate(
    ([handler, after]) => window.powaponFrames.filter((f) => f.handler === handler && f.time > after),
    [handler, after],
  );
}

// Waits until a handler has drawn count frames after a moment; returns them.
export async function waitForFrames(page, handler, count, after = -Infinity, timeout = 20000) {
  try {
    await page.waitForFunction(
      ([handler, count, after]) =>
        window.powaponFrames.filter((f) => f.handler === handler && f.time > after).length >= count,
      [handler, count, after],
      { timeout },
    );
  } catch (error) {
    const seen = (await framesOf(page, handler, after)).length;
    throw new Error(`${handler} drew ${seen} of ${count} frames within ${timeout} ms`, { cause: error });
  }
  return framesOf(page, handler, after);
}

// Waits until no handler has drawn a frame for quietMs, measured from after at the earliest; returns
// the time the quiet began (the last frame, or after).
export async function waitForQuiet(page, quietMs, after, timeout = 30000) {
  const handle = await page.waitForFunction(
    ([quietMs, after]) => {
      const last = window.powaponFrames.reduce((t, f) => Math.max(t, f.time), after);
      return performance.now() - last >= quietMs ? { last } : false;
    },
    [quietMs, after],
    { timeout },
  );
  return (await handle.jsonValue()).last;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function intervals(frames) {
  return frames.slice(1).map((f, i) => f.time - frames[i].time);
}
