// A fake camera for Chromium: a Y4M video file whose every frame shows one EAN-13 barcode, black
// bars on white, for `--use-file-for-fake-video-capture`.
import fs from 'node:fs';

// Left-half digit patterns (odd parity "L", even parity "G") and right-half patterns ("R"); each
// digit is 7 modules, '1' a bar.
const kL = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
const kG = kL.map((bits) => [...bits].reverse().map((b) => (b === '1' ? '0' : '1')).join(''));
const kR = kL.map((bits) => [...bits].map((b) => (b === '1' ? '0' : '1')).join(''));
// The first digit is not drawn; it chooses the parity of the six left digits.
const kParity = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];

/** The 13-digit code: twelve digits and their check digit. */
export function ean13(twelveDigits: string): string {
  if (!/^\d{12}$/.test(twelveDigits)) throw new Error(`EAN-13 needs 12 digits, got "${twelveDigits}"`);
  const sum = [...twelveDigits].reduce((total, digit, i) => total + Number(digit) * (i % 2 === 0 ? 1 : 3), 0);
  return twelveDigits + String((10 - (sum % 10)) % 10);
}

/** The 95 modules of an EAN-13 symbol. */
function ean13Modules(code: string): string {
  const digits = [...code].map(Number);
  const parity = kParity[digits[0]];
  const left = digits.slice(1, 7).map((d, i) => (parity[i] === 'L' ? kL[d] : kG[d])).join('');
  const right = digits.slice(7).map((d) => kR[d]).join('');
  return `101${left}01010${right}101`;
}

/** Writes `frames` identical 4:2:0 frames of `width`×`height` showing `code` centred. */
export function writeEan13Video(code: string, file: string, width = 640, height = 480, frames = 10): void {
  const modules = ean13Modules(code);
  const moduleWidth = Math.floor((width * 0.8) / modules.length);
  const left = Math.floor((width - moduleWidth * modules.length) / 2);
  const top = Math.floor(height * 0.2);
  const bottom = Math.floor(height * 0.8);
  const luma = Buffer.alloc(width * height, 235);
  for (let y = top; y < bottom; y++) {
    for (let m = 0; m < modules.length; m++) {
      if (modules[m] === '1') luma.fill(16, y * width + left + m * moduleWidth, y * width + left + (m + 1) * moduleWidth);
    }
  }
  const chroma = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), luma, chroma]);
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F10:1 Ip A1:1 C420jpeg\n`);
  fs.writeFileSync(file, Buffer.concat([header, ...Array<Buffer>(frames).fill(frame)]));
}
