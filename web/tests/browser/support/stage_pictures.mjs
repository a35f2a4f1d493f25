// The site's 50x40 pictures, which the page's observer (observer.mjs) looks for on the stage, and
// what the tests make of the pictures it saw.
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

// The drawings of the stage after a moment of the page's clock, each { time, picture, same }
// (observer.mjs).
export function sightings(page, after = -Infinity) {
  return page.evaluate((after) => window.powaponSeen.draws.filter((s) => s.time > after), after);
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
