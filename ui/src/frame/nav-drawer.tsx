/**
 * The sidebar as a drawer over the content, for narrow windows: a modal dialog beside a dimmed
 * backdrop. It asks to close on Escape and on a click on the backdrop; the frame closes it on
 * every change of path.
 */
import { useEffect, useRef, type ReactNode } from 'react';

import { useFocusTrap } from '../lib/use-focus-trap';

export function NavDrawer({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(panel, true);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [onClose]);

  return (
    <div className="nav-drawer">
      <div className="nav-drawer-backdrop" onClick={onClose} data-testid="drawer-backdrop" />
      <div ref={panel} className="nav-drawer-panel" role="dialog" aria-modal="true" aria-label="Marovi" tabIndex={-1}>
        {children}
      </div>
    </div>
  );
}
