// Which of the site's 50x40 pictures the stage shows. A frame is a picture magnified onto the
// 250x200 stage with a random jitter: the destination rectangle (-a, -b, 250 + c, 200 + d), each
// of a, b, c, d in 0..6, and stage pixel (x, y) shows picture pixel
// (floor((x + a) * 50 / (250 + a + c)), floor((y + b) * 40 / (200 + b + d))). A watch in the page
// tries every picture with every jitter on each changed stage and records what it found.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { siteDir } from './paths.mjs';

// A 24-bit bottom-up BMP as RGBA bytes, top row first.
export function decodeBmp(bytes) {
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const height = bytes.readInt32LE(22);
  if (bytes.readUInt16LE(28) !== 24) throw new Error('not a 24-bit bitmap');
  const stride = (width * 3 + 3) & ~3;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; ++x) {
      const at = (y * width + x) * 4;
      rgba[at] = bytes[row + x * 3 + 2];
      rgba[at + 1] = bytes[row + x * 3 + 1];
      rgba[at + 2] = bytes[row + x * 3];
      rgba[at + 3] = 255;
    }
  }
  return { width, height, rgba };
}

// Every picture of the site's app/cg, by name without ".bmp", as base64 RGBA for the page.
export function sitePictures(root = siteDir) {
  const folder = join(root, 'app', 'cg');
  const pictures = {};
  for (const file of readdirSync(folder).filter((f) => f.endsWith('.bmp'))) {
    const { width, height, rgba } = decodeBmp(readFileSync(join(folder, file)));
    if (width !== 50 || height !== 40) throw new Error(`${file} is ${width}x${height}`);
    pictures[file.slice(0, -4)] = rgba.toString('base64');
  }
  return pictures;
}

// Runs in the page: on every animation frame, copies #cg (when there is one); each time it differs
// from the copy before, pushes {time, picture, name} onto window.stageSightings, picture being the
// name of the picture the stage shows above the captions' rows, or null (a shake frame, an empty
// stage), and name the stage's aria-label.
function watchStage(pictureData) {
  const W = 250, H = 200, kRowsAboveCaptions = 178, kJitter = 7;
  const pictures = Object.entries(pictureData).map(([name, base64]) => {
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

  const copy = document.createElement('canvas');
  copy.width = W;
  copy.height = H;
  const context = copy.getContext('2d', { willReadFrequently: true });
  let last = null;
  window.stageSightings = [];
  const look = () => {
    const cg = document.getElementById('cg');
    if (cg) {
      context.clearRect(0, 0, W, H);
      context.drawImage(cg, 0, 0, W, H);
      const stage = new Uint32Array(context.getImageData(0, 0, W, H).data.buffer);
      if (!last || stage.some((v, i) => v !== last[i])) {
        last = stage;
        const time = performance.now();
        window.stageSightings.push({ time, picture: classify(stage), name: cg.getAttribute('aria-label') });
      }
    } else {
      last = null;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

export function startStageWatch(page, pictures) {
  return page.evaluate(watchStage, pictures);
}

export function sightings(page, after = -Infinity) {
  return page.evaluate((after) => window.stageSightings.filter((s) => s.time > after), after);
}

// The pictures shown one after another: sightings without a picture left out, and a picture seen
// again at once (a new jitter) counted once.
export function pictureRun(seen) {
  const run = [];
  for (const { picture } of seen) if (picture && picture !== run.at(-1)) run.push(picture);
  return run;
}

// How many places along the cycle `order` the picture moved from one to the other (-1 if either is off it).
export function stepsAlong(order, from, to) {
  const i = order.indexOf(from), j = order.indexOf(to);
  return i < 0 || j < 0 ? -1 : (j - i + order.length) % order.length;
}
