/**
 * The camera barcode scanner: a full-window overlay that reads a barcode or QR code with the
 * camera and always offers typing the code by hand. `onReport` receives the first code read,
 * exactly as decoded, or a typed code trimmed; `onClose` is called by the close button (and
 * Escape). The caller closes the overlay on the first report; unmounting releases the camera.
 * Its texts are fixed English texts.
 */
import { useRef, useState, type FormEvent } from 'react';

import { useFocusTrap } from '../../lib/use-focus-trap';
import { Icon } from '../icon';
import { IconButton } from '../icon-button';
import { createFrameDetector } from './barcode-detection';
import { useCameraScan } from './use-camera-scan';
import './barcode-scanner.css';

export const kNotSupportedMessage = 'Barcode scanning not supported. Please use manual entry below.';
export const kCameraDeniedMessage = 'Camera access denied. Please allow camera permissions or use manual entry below.';

interface BarcodeScannerProps {
  onReport: (text: string) => void;
  onClose: () => void;
}

export function BarcodeScanner({ onReport, onClose }: BarcodeScannerProps) {
  const panel = useRef<HTMLDivElement>(null);
  const video = useRef<HTMLVideoElement>(null);
  const [detector] = useState(() => createFrameDetector());
  const { camera, stop } = useCameraScan(video, detector, onReport);
  const [manualText, setManualText] = useState('');
  useFocusTrap(panel, true);

  const detectionAvailable = camera !== 'unavailable';
  const message = camera === 'unavailable' ? kNotSupportedMessage : camera === 'refused' ? kCameraDeniedMessage : null;

  const close = () => {
    stop();
    onClose();
  };
  const submitManual = (event: FormEvent) => {
    event.preventDefault();
    const code = manualText.trim();
    if (code !== '') onReport(code);
  };

  return (
    <div
      ref={panel}
      className="scanner-overlay"
      role="dialog"
      aria-modal="true"
      aria-labelledby="scanner-title"
      onKeyDown={(event) => event.key === 'Escape' && close()}
    >
      <div className="scanner-top">
        <h2 id="scanner-title">Scan Barcode / QR</h2>
        <IconButton icon="close" label="Close" className="scanner-close" onClick={close} />
      </div>

      <div className="scanner-middle">
        {detectionAvailable ? (
          <>
            <video ref={video} className="scanner-video" autoPlay muted playsInline aria-label="Camera picture" />
            {!message && <div className="scanner-guide" aria-hidden="true" />}
          </>
        ) : (
          <div className="scanner-unavailable">
            <Icon name="qr_code_scanner" className="scanner-unavailable-icon" />
            <p className="scanner-unavailable-title">Camera scanning not available</p>
            <p>Use Chrome on Android for camera scanning, or enter barcode manually below</p>
          </div>
        )}
        {message && (
          <div className="scanner-message" role="alert">
            <Icon name="error" className="scanner-message-icon" />
            <p>{message}</p>
          </div>
        )}
      </div>

      <div className="scanner-bottom">
        <form className="scanner-manual" onSubmit={submitManual}>
          <input
            className="field-input"
            aria-label="Enter barcode manually..."
            placeholder="Enter barcode manually..."
            value={manualText}
            onChange={(event) => setManualText(event.target.value)}
          />
          <button type="submit" className="button button-primary">
            Add
          </button>
        </form>
        <p className="scanner-hint">
          {detectionAvailable ? 'Point camera at barcode or QR code' : 'Enter barcode number above and press Add'}
        </p>
      </div>
    </div>
  );
}
