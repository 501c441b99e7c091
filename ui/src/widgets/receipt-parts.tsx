/**
 * Pieces both receipt dialogs are made of.
 *
 * - `ReceiptPanel`: a modal dialog over a dimmed backdrop, focus kept inside. It is drawn at the
 *   end of the page's body, beside the application rather than inside it, so that printing shows
 *   the receipt alone (see receipt.css); `focusFirst` names the control that gets the focus.
 * - `ReceiptRow`: a label on the left, its value on the right.
 * - `ReceiptDivider`: the rule between groups of rows.
 * - `PrintReceiptButton`: prints the receipt through the system's print dialog.
 */
import { useRef, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';

import { useI18n } from '../i18n/locale-store';
import { useFocusTrap } from '../lib/use-focus-trap';
import { Icon } from './icon';
import './receipt.css';

interface ReceiptPanelProps {
  labelledBy: string;
  focusFirst?: RefObject<HTMLElement | null>;
  children: ReactNode;
}

export function ReceiptPanel({ labelledBy, focusFirst, children }: ReceiptPanelProps) {
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(panel, true, focusFirst);
  return createPortal(
    <div className="dialog-backdrop receipt-backdrop">
      <div ref={panel} className="dialog receipt-dialog" role="dialog" aria-modal="true" aria-labelledby={labelledBy}>
        {children}
      </div>
    </div>,
    document.body,
  );
}

interface ReceiptRowProps {
  label: string;
  value: ReactNode;
  variant?: 'total' | 'number';
}

export function ReceiptRow({ label, value, variant }: ReceiptRowProps) {
  return (
    <div className={variant ? `receipt-row receipt-row-${variant}` : 'receipt-row'}>
      <span className="receipt-row-label">{label}</span>
      <span className="receipt-row-value">{value}</span>
    </div>
  );
}

export function ReceiptDivider() {
  return <hr className="receipt-divider" />;
}

export function PrintReceiptButton() {
  const { t } = useI18n();
  return (
    <button type="button" className="button button-secondary" onClick={() => window.print()}>
      <Icon name="print" />
      <span>{t('receipt.print')}</span>
    </button>
  );
}
