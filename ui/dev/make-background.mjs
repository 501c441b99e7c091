// Draws the onboarding background, a soft illustration of a pharmacy counter with stocked shelves,
// and writes it to public/pharmacist-1.png. The screen blurs it, so shapes stay simple.
// Run once by hand: node dev/make-background.mjs
import { writeFileSync } from 'node:fs';

import { encodePng } from './png.mjs';

const width = 640;
const height = 400;
const boxColours = [
  [20, 184, 166],
  [56, 189, 248],
  [251, 191, 36],
  [248, 113, 113],
  [167, 139, 250],
  [255, 255, 255],
];

function colourAt(x, y) {
  // Wall: light teal to white from the top.
  const t = y / height;
  let c = [Math.round(204 + t * 40), Math.round(240 + t * 10), Math.round(236 + t * 14)];
  // Three shelves of boxes on the upper two thirds.
  for (let shelf = 0; shelf < 3; shelf++) {
    const top = 40 + shelf * 80;
    if (y >= top + 56 && y < top + 64 && x > 30 && x < 610) c = [148, 163, 184];
    if (y >= top && y < top + 56 && x > 40 && x < 600) {
      const slot = Math.floor((x - 40) / 28);
      const inBox = (x - 40) % 28 > 3 && y > top + 8 + ((slot * 7 + shelf * 3) % 4) * 6;
      if (inBox) c = boxColours[(slot * 5 + shelf * 2) % boxColours.length];
    }
  }
  // The counter in front.
  if (y > 300) c = y < 312 ? [15, 118, 110] : [19, 78, 74];
  return c;
}

const raw = Buffer.alloc(height * (width * 4 + 1));
for (let y = 0; y < height; y++) {
  raw[y * (width * 4 + 1)] = 0;
  for (let x = 0; x < width; x++) {
    const offset = y * (width * 4 + 1) + 1 + x * 4;
    const [r, g, b] = colourAt(x, y);
    raw[offset] = r;
    raw[offset + 1] = g;
    raw[offset + 2] = b;
    raw[offset + 3] = 255;
  }
}
writeFileSync(new URL('../public/pharmacist-1.png', import.meta.url), encodePng(width, height, raw));
