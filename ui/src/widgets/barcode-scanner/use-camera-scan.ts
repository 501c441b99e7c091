/**
 * `useCameraScan(video, detector, onCode)`: opens the rear camera into the `video` element and
 * examines its picture every 200 ms until a code is found, then calls `onCode` once with the
 * code's raw text. Returns `{ camera, stop }`:
 * - `camera`: "unavailable" (the page has no camera API; nothing is requested), "starting",
 *   "live" or "refused" (the request failed or was refused);
 * - `stop()`: ends the examinations and releases the camera, as unmounting does.
 *
 * At most one examination runs at a time, none starts after the first code or after stopping, and
 * a camera that arrives after stopping is released at once. Each mount requests the camera anew.
 */
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';

import { cameraAvailable, type FrameDetector } from './barcode-detection';

export type CameraState = 'unavailable' | 'starting' | 'live' | 'refused';

export const kExaminationPeriodMs = 200;
const kCameraConstraints: MediaStreamConstraints = {
  video: { facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } },
  audio: false,
};

function releaseCamera(stream: MediaStream): void {
  stream.getTracks().forEach((track) => track.stop());
}

/** Whether the video holds a frame to copy: current data and a known size. */
function hasFrame(video: HTMLVideoElement | null): video is HTMLVideoElement {
  return !!video && video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA && video.videoWidth > 0;
}

export function useCameraScan(
  video: RefObject<HTMLVideoElement | null>,
  detector: FrameDetector,
  onCode: (text: string) => void,
): { camera: CameraState; stop: () => void } {
  const [available] = useState(cameraAvailable);
  const [camera, setCamera] = useState<CameraState>(available ? 'starting' : 'unavailable');
  const stopRef = useRef<() => void>(() => {});
  const onCodeRef = useRef(onCode);
  onCodeRef.current = onCode;

  useEffect(() => {
    if (!available) return;
    let stopped = false;
    let examining = false;
    let stream: MediaStream | null = null;
    let timer: ReturnType<typeof setInterval> | undefined;

    const stop = () => {
      stopped = true;
      clearInterval(timer);
      if (stream) releaseCamera(stream);
      stream = null;
    };
    stopRef.current = stop;

    const examine = async () => {
      const picture = video.current;
      if (stopped || examining || !hasFrame(picture)) return;
      examining = true;
      try {
        const text = await detector.detect(picture);
        if (text !== null && !stopped) {
          stopped = true;
          clearInterval(timer);
          onCodeRef.current(text);
        }
      } catch {
        // A frame the detector could not read: the next period tries again.
      } finally {
        examining = false;
      }
    };

    navigator.mediaDevices.getUserMedia(kCameraConstraints).then(
      (opened) => {
        if (stopped) {
          releaseCamera(opened);
          return;
        }
        stream = opened;
        // The element is muted and autoplays, so showing the stream starts the picture.
        if (video.current) video.current.srcObject = opened;
        setCamera('live');
        timer = setInterval(() => void examine(), kExaminationPeriodMs);
      },
      () => {
        if (!stopped) setCamera('refused');
      },
    );
    return stop;
  }, [available, video, detector]);

  const stop = useCallback(() => stopRef.current(), []);
  return { camera, stop };
}
