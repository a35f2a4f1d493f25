// The stage's drawings as the page's observer (observer.mjs) saw them, by kind: 'title' (a title
// picture), 'story' (a new picture of the story) and 'shake' (anything else drawn).

export function pageNow(page) {
  return page.evaluate(() => performance.now());
}

// The frames of a kind drawn after a moment of the page's clock (performance.now()).
export function framesOf(page, kind, after = -Infinity) {
  return page.evaluate(
    ([kind, after]) => window.powaponSeen.draws.filter((f) => f.kind === kind && f.time > after),
    [kind, after],
  );
}

// Waits until count frames of a kind have been drawn after a moment; returns them.
export async function waitForFrames(page, kind, count, after = -Infinity, timeout = 20000) {
  try {
    await page.waitForFunction(
      ([kind, count, after]) =>
        window.powaponSeen.draws.filter((f) => f.kind === kind && f.time > after).length >= count,
      [kind, count, after],
      { timeout },
    );
  } catch (error) {
    const seen = (await framesOf(page, kind, after)).length;
    throw new Error(`${seen} of ${count} ${kind} frames were drawn within ${timeout} ms`, { cause: error });
  }
  return framesOf(page, kind, after);
}

// Waits until nothing has been drawn for quietMs, measured from after at the earliest; returns the
// time the quiet began (the last drawing, or after).
export async function waitForQuiet(page, quietMs, after, timeout = 30000) {
  const { last } = await page.waitForFunction(
    ([quietMs, after]) => {
      const last = window.powaponSeen.draws.reduce((t, f) => Math.max(t, f.time), after);
      return performance.now() - last >= quietMs ? { last } : false;
    },
    [quietMs, after],
    { timeout },
  );
  return last;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export function intervals(frames) {
  return frames.slice(1).map((f, i) => f.time - frames[i].time);
}
