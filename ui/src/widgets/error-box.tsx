/** An error message in a red box, with a close button when the screen lets the user dismiss it. */
import { Icon } from './icon';
import { IconButton } from './icon-button';

export function ErrorBox({ message, onClose, closeLabel = 'Close' }: { message: string; onClose?: () => void; closeLabel?: string }) {
  return (
    <div className="error-box" role="alert">
      <Icon name="error" />
      <span className="error-box-text">{message}</span>
      {onClose && <IconButton icon="close" label={closeLabel} onClick={onClose} />}
    </div>
  );
}
