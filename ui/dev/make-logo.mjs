// Draws the application logo (a teal rounded tile with a white pharmacy cross) and writes it to
// public/logo.png. Run once by hand: node dev/make-logo.mjs
import { writeFileSync } from 'node:fs';

import { encodePng } from './png.mjs';

const size = 256;
const samples = 4; // per axis, for smooth edges

function insideRoundedRect(x, y, left, top, right, bottom, radius) {
  const cx = Math.min(Math.max(x, left + radius), right - radius);
  const cy = Math.min(Math.max(y, top + radius), bottom - radius);
  return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2;
}

function colourAt(x, y) {
  if (!insideRoundedRect(x, y, 8, 8, 248, 248, 56)) return null;
  const arm = 34;
  const inCross =
    insideRoundedRect(x, y, 128 - arm, 56, 128 + arm, 200, 14) ||
    insideRoundedRect(x, y, 56, 128 - arm, 200, 128 + arm, 14);
  if (inCross) return [255, 255, 255];
  const t = (x + y) / (2 * size); // diagonal gradient, dark teal to bright teal
  return [Math.round(15 + t * 5), Math.round(118 + t * 66), Math.round(110 + t * 56)];
}

const raw = Buffer.alloc(size * (size * 4 + 1));
for (let y = 0; y < size; y++) {
  raw[y * (size * 4 + 1)] = 0; // filter: none
  for (let x = 0; x < size; x++) {
    const sum = [0, 0, 0, 0];
    for (let sy = 0; sy < samples; sy++) {
      for (let sx = 0; sx < samples; sx++) {
        const c = colourAt(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
        if (!c) continue;
        sum[0] += c[0];
        sum[1] += c[1];
        sum[2] += c[2];
        sum[3] += 1;
      }
    }
    const offset = y * (size * 4 + 1) + 1 + x * 4;
    const covered = sum[3];
    raw[offset] = covered ? Math.round(sum[0] / covered) : 0;
    raw[offset + 1] = covered ? Math.round(sum[1] / covered) : 0;
    raw[offset + 2] = covered ? Math.round(sum[2] / covered) : 0;
    raw[offset + 3] = Math.round((covered / samples ** 2) * 255);
  }
}

writeFileSync(new URL('../public/logo.png', import.meta.url), encodePng(size, size, raw));
