/**
 * Turning a camera frame into what the core's decoder reads: one grey byte per pixel, rows top to
 * bottom, sent as base64. `scaledFrameSize` keeps frames at most `kMaxDecodedWidth` pixels wide,
 * which is plenty for a barcode held before the camera and keeps each call small.
 */
export const kMaxDecodedWidth = 640;

/** The frame's size after downscaling to at most `kMaxDecodedWidth` wide, ratio kept. */
export function scaledFrameSize(width: number, height: number): { width: number; height: number } {
  if (width <= kMaxDecodedWidth) return { width, height };
  return { width: kMaxDecodedWidth, height: Math.max(1, Math.round((height * kMaxDecodedWidth) / width)) };
}

/** The grey level of each RGBA pixel (ITU-R BT.601 weights), as base64 text. */
export function greyPixelsBase64(rgba: Uint8ClampedArray): string {
  const pixelCount = rgba.length / 4;
  const grey = new Uint8Array(pixelCount);
  for (let pixel = 0, at = 0; pixel < pixelCount; pixel += 1, at += 4) {
    grey[pixel] = (77 * rgba[at] + 150 * rgba[at + 1] + 29 * rgba[at + 2] + 128) >> 8;
  }
  // String.fromCharCode takes its bytes as arguments: chunks keep them under the engine's limit.
  const kChunk = 0x8000;
  let binary = '';
  for (let start = 0; start < grey.length; start += kChunk) {
    binary += String.fromCharCode(...grey.subarray(start, start + kChunk));
  }
  return btoa(binary);
}
