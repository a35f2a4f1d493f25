// What the tests see of a page, recorded by a script that the test server runs in it before the
// page's own: every picture drawn on the stage (#cg), as a visitor sees it, and every error the page
// met or logged. It keeps them in window.powaponSeen, the tests' own: draws, each
// { time, picture, same, kind }, kind one of 'title', 'story' and 'shake'; errors, those it met;
// and logged, what it wrote to the console as errors.
//
// A drawing is a 50x40 picture magnified onto the 250x200 stage with a random jitter: the
// destination rectangle (-a, -b, 250 + c, 200 + d), each of a, b, c, d in 0..6, and stage pixel
// (x, y) shows picture pixel (floor((x + a) * 50 / (250 + a + c)), floor((y + b) * 40 / (200 + b + d))).
// Each drawing is held against every picture with every jitter, above the captions' rows.

export function observePage(pictureData) {
  const seen = (window.powaponSeen = { draws: [], errors: [], logged: [] });

  const note = (what) => seen.errors.push(String(what));
  addEventListener('error', (event) => note(event.message || event.error));
  addEventListener('unhandledrejection', (event) => note(event.reason));
  const consoleError = console.error.bind(console);
  console.error = (...args) => {
    seen.logged.push(args.map(String).join(' '));
    consoleError(...args);
  };

  const W = 250, H = 200, kRowsAboveCaptions = 178, kJitter = 7;
  const pictures = Object.entries(pictureData ?? {}).map(([name, base64]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    return { name, pixels: new Uint32Array(bytes.buffer) };
  });
  const span = (n) => Array.from({ length: n }, (_, i) => i);
  // Every 5th pixel meets every picture pixel that shows, since each covers at least 5.
  const sampleX = span(50).map((i) => 2 + 5 * i);
  const sampleY = span(36).map((i) => 2 + 5 * i);
  const axisMaps = (samples, stageSize, pictureSize) =>
    span(kJitter * kJitter).map((k) => {
      const before = k % kJitter, after = Math.floor(k / kJitter);
      const at = (v) => Math.floor(((v + before) * pictureSize) / (stageSize + before + after));
      return { samples: Int32Array.from(samples, at), all: Int32Array.from(span(stageSize), at) };
    });
  const columnMaps = axisMaps(sampleX, W, 50);
  const rowMaps = axisMaps(sampleY, H, 40);
  const shows = (stage, pixels, columns, rows, ys, xs) => {
    for (let r = 0; r < ys.length; ++r) {
      const stageRow = ys[r] * W, pictureRow = rows[r] * 50;
      for (let c = 0; c < xs.length; ++c) {
        if (stage[stageRow + xs[c]] !== pixels[pictureRow + columns[c]]) return false;
      }
    }
    return true;
  };
  const allX = Int32Array.from(span(W)), allY = Int32Array.from(span(kRowsAboveCaptions));
  const classify = (stage) => {
    for (const { name, pixels } of pictures) {
      for (const columns of columnMaps) {
        for (const rows of rowMaps) {
          if (!shows(stage, pixels, columns.samples, rows.samples, sampleY, sampleX)) continue;
          if (shows(stage, pixels, columns.all, rows.all.subarray(0, kRowsAboveCaptions), allY, allX)) return name;
        }
      }
    }
    return null;
  };

  // The title loop shows the title pictures; the story's frames a picture of the story, each new;
  // anything else (a stretched part of the stage, an unchanged stage) is a shake's.
  const kindOf = (picture, same) => (!picture || same ? 'shake' : /^t\d$/.test(picture) ? 'title' : 'story');

  let last = null;
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    const result = putImageData.call(this, image, ...rest);
    if (this.canvas.id === 'cg' && image.width === W && image.height === H) {
      const time = performance.now();
      const stage = new Uint32Array(image.data.buffer.slice(0));
      const same = last !== null && stage.every((v, i) => v === last[i]);
      last = stage;
      const picture = classify(stage);
      seen.draws.push({ time, picture, same, kind: kindOf(picture, same) });
    }
    return result;
  };
}
