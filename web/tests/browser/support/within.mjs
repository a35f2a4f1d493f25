// A promise that fails with a message naming what was awaited once `ms` pass without its answer, so
// a test on a slow or stuck browser fails and says where, instead of waiting for the runner to end it.
export function within(promise, ms, what) {
  let timer;
  const timedOut = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not answer within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, timedOut]).finally(() => clearTimeout(timer));
}

// How long one call into a page may take: longer than any the tests make on a loaded 2-core machine.
export const kPageCallMs = 120000;

// The start of a function's source, to name it in a message.
export const sourceOf = (fn) => String(fn).replace(/\s+/g, ' ').slice(0, 160);
