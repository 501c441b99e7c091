import { describe, expect, it } from 'vitest';

import { greyPixelsBase64, scaledFrameSize } from '../grey-frame';

function decoded(base64: string): number[] {
  return Array.from(atob(base64), (char) => char.charCodeAt(0));
}

describe('grey frames for the core decoder', () => {
  it('gives each pixel its luma, within one level, one byte each, alpha ignored', () => {
    const rgba = new Uint8ClampedArray([0, 0, 0, 255, 255, 255, 255, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255]);
    const luma = [0, 255, 76, 150, 29]; // 0.299 R + 0.587 G + 0.114 B, rounded
    const grey = decoded(greyPixelsBase64(rgba));
    expect(grey).toHaveLength(luma.length);
    grey.forEach((level, i) => expect(Math.abs(level - luma[i])).toBeLessThanOrEqual(1));
  });

  it('encodes frames larger than one chunk of characters whole', () => {
    const pixels = 640 * 360;
    const rgba = new Uint8ClampedArray(pixels * 4);
    for (let i = 0; i < pixels; i += 1) rgba.fill(i % 256, i * 4, i * 4 + 3);
    const grey = decoded(greyPixelsBase64(rgba));
    expect(grey).toHaveLength(pixels);
    expect(grey[pixels - 1]).toBe((pixels - 1) % 256);
  });

  it.each([
    [1280, 720, 640, 360],
    [1920, 1080, 640, 360],
    [640, 480, 640, 480],
    [320, 240, 320, 240],
    [4000, 1, 640, 1],
  ])('scales %ix%i to %ix%i', (width, height, scaledWidth, scaledHeight) => {
    expect(scaledFrameSize(width, height)).toEqual({ width: scaledWidth, height: scaledHeight });
  });
});
