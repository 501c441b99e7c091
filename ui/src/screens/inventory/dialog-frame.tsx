/**
 * The frame of the inventory's dialogs: a modal panel over a dimmed backdrop with its title and a
 * close button, focus kept inside; Escape closes it like the close button. The field marked
 * `data-autofocus` has the focus when it opens. Given `onSubmit`, the panel is the form
 * itself, so its submit button submits it.
 */
import { useEffect, useRef, type FormEvent, type KeyboardEvent, type ReactNode } from 'react';

import { useI18n } from '../../i18n/locale-store';
import { useFocusTrap } from '../../lib/use-focus-trap';
import { IconButton } from '../../widgets/icon-button';

interface DialogFrameProps {
  id: string;
  title: string;
  onClose: () => void;
  children: ReactNode;
  wide?: boolean;
  onSubmit?: (event: FormEvent<HTMLFormElement>) => void;
}

export function DialogFrame({ id, title, onClose, children, wide, onSubmit }: DialogFrameProps) {
  const { t } = useI18n();
  const panel = useRef<HTMLFormElement & HTMLDivElement>(null);
  useFocusTrap(panel, true);
  // After the trap has focused its first control, the field marked `data-autofocus` wins.
  useEffect(() => panel.current?.querySelector<HTMLElement>('[data-autofocus]')?.focus(), []);
  const className = wide ? 'dialog inventory-dialog inventory-dialog-wide' : 'dialog inventory-dialog';
  const content = (
    <>
      <div className="dialog-header">
        <h2 id={`${id}-title`}>{title}</h2>
        <IconButton icon="close" label={t('common.close')} onClick={onClose} />
      </div>
      {children}
    </>
  );
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    onClose();
  };
  return (
    <div className="dialog-backdrop" onKeyDown={onKeyDown}>
      {onSubmit ? (
        <form ref={panel} className={className} role="dialog" aria-modal="true" aria-labelledby={`${id}-title`} onSubmit={onSubmit}>
          {content}
        </form>
      ) : (
        <div ref={panel} className={className} role="dialog" aria-modal="true" aria-labelledby={`${id}-title`}>
          {content}
        </div>
      )}
    </div>
  );
}
