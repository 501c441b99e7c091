import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { call } from '../../../bridge/rpc-client';
import { BarcodeScanner, kCameraDeniedMessage, kNotSupportedMessage } from '../barcode-scanner';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));
const callMock = vi.mocked(call);

/** A promise the test settles when it chooses. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

/** A camera whose stream arrives when the test says; its one track records being stopped. */
function installCamera() {
  const request = deferred<MediaStream>();
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  const getUserMedia = vi.fn(() => request.promise);
  Object.defineProperty(navigator, 'mediaDevices', { value: { getUserMedia }, configurable: true });
  return { getUserMedia, track, open: () => request.resolve(stream), refuse: () => request.reject(new Error('NotAllowedError')) };
}

/** The video shows 1280 x 720 frames, and canvases hand back blank pixels of their size. */
function installFrames() {
  vi.spyOn(HTMLMediaElement.prototype, 'readyState', 'get').mockReturnValue(HTMLMediaElement.HAVE_ENOUGH_DATA);
  vi.spyOn(HTMLVideoElement.prototype, 'videoWidth', 'get').mockReturnValue(1280);
  vi.spyOn(HTMLVideoElement.prototype, 'videoHeight', 'get').mockReturnValue(720);
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function (this: HTMLCanvasElement) {
    const canvas = this;
    return {
      canvas,
      drawImage: vi.fn(),
      getImageData: (_x: number, _y: number, width: number, height: number) => ({ data: new Uint8ClampedArray(width * height * 4) }),
    } as unknown as CanvasRenderingContext2D;
  } as unknown as typeof HTMLCanvasElement.prototype.getContext);
}

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function renderScanner() {
  const onReport = vi.fn();
  const onClose = vi.fn();
  const view = render(<BarcodeScanner onReport={onReport} onClose={onClose} />);
  return { onReport, onClose, ...view };
}

function decodeCalls() {
  return callMock.mock.calls.filter(([method]) => method === 'scanner.decode');
}

beforeEach(() => callMock.mockReset());

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'mediaDevices');
  Reflect.deleteProperty(window, 'BarcodeDetector');
});

describe('the scanner without a camera API', () => {
  it('says scanning is not available and offers only manual entry', () => {
    renderScanner();
    expect(screen.getByRole('heading', { name: 'Scan Barcode / QR' })).toBeInTheDocument();
    expect(screen.getByText('Camera scanning not available')).toBeInTheDocument();
    expect(screen.getByText('Use Chrome on Android for camera scanning, or enter barcode manually below')).toBeInTheDocument();
    expect(screen.getByRole('alert')).toHaveTextContent(kNotSupportedMessage);
    expect(screen.getByText('Enter barcode number above and press Add')).toBeInTheDocument();
    expect(screen.queryByLabelText('Camera picture')).not.toBeInTheDocument();
  });

  it.each([
    ['  6001234567890 ', '{Enter}', ['6001234567890']],
    ['\tPARA-500\t', 'button', ['PARA-500']],
    ['    ', 'button', []],
    ['', '{Enter}', []],
  ])('typing %j and submitting with %s reports %j', async (typed, submit, reports) => {
    const user = userEvent.setup();
    const { onReport } = renderScanner();
    const field = screen.getByPlaceholderText('Enter barcode manually...');
    if (typed) await user.type(field, typed.replace(/\t/g, ' '));
    if (submit === 'button') await user.click(screen.getByRole('button', { name: 'Add' }));
    else await user.type(field, submit);
    expect(onReport.mock.calls).toEqual(reports.map((code) => [code]));
  });
});

describe('the scanner with a camera', () => {
  it('asks for the rear camera, video only, at 1280 x 720', () => {
    const camera = installCamera();
    renderScanner();
    expect(camera.getUserMedia).toHaveBeenCalledTimes(1);
    expect(camera.getUserMedia).toHaveBeenCalledWith({
      video: { facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } },
      audio: false,
    });
    expect(screen.getByText('Point camera at barcode or QR code')).toBeInTheDocument();
  });

  it('shows the refusal over the picture and keeps manual entry', async () => {
    const camera = installCamera();
    const user = userEvent.setup();
    const { onReport } = renderScanner();
    await act(async () => camera.refuse());
    expect(screen.getByRole('alert')).toHaveTextContent(kCameraDeniedMessage);
    expect(screen.queryByText('Camera scanning not available')).not.toBeInTheDocument();
    await user.type(screen.getByPlaceholderText('Enter barcode manually...'), ' 42 {Enter}');
    expect(onReport).toHaveBeenCalledWith('42');
  });

  it('sends downscaled grey frames to the core and reports the first code exactly as decoded', async () => {
    vi.useFakeTimers();
    const camera = installCamera();
    installFrames();
    callMock.mockResolvedValueOnce(null).mockResolvedValueOnce({ text: '  0042 ', format: 'code_128' });
    const { onReport } = renderScanner();
    await act(async () => camera.open());

    await advance(200);
    expect(decodeCalls()).toHaveLength(1);
    const [, params] = decodeCalls()[0] as [string, { width: number; height: number; pixels: string }];
    expect(params.width).toBe(640);
    expect(params.height).toBe(360);
    expect(atob(params.pixels)).toHaveLength(640 * 360);
    expect(onReport).not.toHaveBeenCalled();

    await advance(200);
    expect(onReport.mock.calls).toEqual([['  0042 ']]);
    await advance(1000);
    expect(decodeCalls()).toHaveLength(2);
    expect(onReport).toHaveBeenCalledTimes(1);
  });

  it('examines one frame at a time and lets a failed frame pass', async () => {
    vi.useFakeTimers();
    const camera = installCamera();
    installFrames();
    const slow = deferred<null>();
    callMock
      .mockImplementationOnce(() => slow.promise)
      .mockRejectedValueOnce(new Error('decoder failed'))
      .mockResolvedValueOnce({ text: 'B-17', format: 'code_39' });
    const { onReport } = renderScanner();
    await act(async () => camera.open());

    await advance(1000);
    expect(decodeCalls()).toHaveLength(1);
    await act(async () => slow.resolve(null));
    await advance(200);
    expect(decodeCalls()).toHaveLength(2);
    await advance(200);
    expect(onReport.mock.calls).toEqual([['B-17']]);
  });

  it('uses the platform detector where there is one, for the seven formats', async () => {
    vi.useFakeTimers();
    const camera = installCamera();
    installFrames();
    const formats: string[][] = [];
    class FakeBarcodeDetector {
      constructor(options: { formats: string[] }) {
        formats.push(options.formats);
      }
      detect = vi.fn(async () => [{ rawValue: ' QR text ' }, { rawValue: 'second' }]);
    }
    Object.defineProperty(window, 'BarcodeDetector', { value: FakeBarcodeDetector, configurable: true });
    const { onReport } = renderScanner();
    await act(async () => camera.open());
    await advance(200);
    expect(onReport.mock.calls).toEqual([[' QR text ']]);
    expect(formats).toEqual([['code_128', 'code_39', 'ean_13', 'ean_8', 'upc_a', 'upc_e', 'qr_code']]);
    expect(callMock).not.toHaveBeenCalled();
  });

  it('releases the camera and stops examining when closed', async () => {
    vi.useFakeTimers();
    const camera = installCamera();
    installFrames();
    callMock.mockResolvedValue(null);
    const { onClose } = renderScanner();
    await act(async () => camera.open());
    await advance(200);
    expect(decodeCalls()).toHaveLength(1);

    await act(async () => screen.getByRole('button', { name: 'Close' }).click());
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(camera.track.stop).toHaveBeenCalled();
    await advance(1000);
    expect(decodeCalls()).toHaveLength(1);
  });

  it.each(['the close button', 'the caller unmounting'])(
    'closing by %s while the camera starts releases the stream when it arrives',
    async (how) => {
      const camera = installCamera();
      const { unmount } = renderScanner();
      if (how === 'the close button') await act(async () => screen.getByRole('button', { name: 'Close' }).click());
      else unmount();
      expect(camera.track.stop).not.toHaveBeenCalled();
      await act(async () => camera.open());
      expect(camera.track.stop).toHaveBeenCalledTimes(1);
    },
  );
});
