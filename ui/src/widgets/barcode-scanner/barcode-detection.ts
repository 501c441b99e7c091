/**
 * Barcode detection over the camera's current frame, for the scanner's seven formats.
 *
 * `createFrameDetector()` uses the platform's `BarcodeDetector` where the page has one; elsewhere
 * (the desktop window's web view) it sends a downscaled greyscale copy of the frame to the core's
 * decoder (`scanner.decode`). Either way `detect(video)` resolves to the raw text of the first
 * code found, unchanged, or null, and rejects when detection fails on that frame.
 *
 * `cameraAvailable()` tells whether the page can ask for the camera at all; since the core's
 * decoder is always there, it is also whether detection is available.
 */
import { call as rpcCall, type Call } from '../../bridge/rpc-client';
import { greyPixelsBase64, scaledFrameSize } from './grey-frame';

export const kBarcodeFormats = ['code_128', 'code_39', 'ean_13', 'ean_8', 'upc_a', 'upc_e', 'qr_code'];

export interface FrameDetector {
  detect(video: HTMLVideoElement): Promise<string | null>;
}

/** The part of the Shape Detection API's `BarcodeDetector` used here; TypeScript's DOM types lack it. */
interface PlatformBarcodeDetector {
  detect(image: CanvasImageSource): Promise<{ rawValue: string }[]>;
}
type PlatformBarcodeDetectorClass = new (options: { formats: string[] }) => PlatformBarcodeDetector;

export function cameraAvailable(): boolean {
  return typeof navigator.mediaDevices?.getUserMedia === 'function';
}

/** Draws the video's current frame onto an off-screen canvas of the given size. */
function frameCanvas(video: HTMLVideoElement, width: number, height: number): CanvasRenderingContext2D {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('No 2D canvas for the camera frame');
  context.drawImage(video, 0, 0, width, height);
  return context;
}

function platformDetector(Detector: PlatformBarcodeDetectorClass): FrameDetector {
  const detector = new Detector({ formats: kBarcodeFormats });
  return {
    async detect(video) {
      const { canvas } = frameCanvas(video, video.videoWidth, video.videoHeight);
      const codes = await detector.detect(canvas);
      return codes.length > 0 ? codes[0].rawValue : null;
    },
  };
}

function coreDetector(callCore: Call): FrameDetector {
  return {
    async detect(video) {
      const { width, height } = scaledFrameSize(video.videoWidth, video.videoHeight);
      const pixels = greyPixelsBase64(frameCanvas(video, width, height).getImageData(0, 0, width, height).data);
      const found = await callCore('scanner.decode', { width, height, pixels });
      return found ? found.text : null;
    },
  };
}

export function createFrameDetector(callCore: Call = rpcCall): FrameDetector {
  const platform = (window as { BarcodeDetector?: PlatformBarcodeDetectorClass }).BarcodeDetector;
  return platform ? platformDetector(platform) : coreDetector(callCore);
}
