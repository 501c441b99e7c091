/** The receipt of a completed mobile-money payment of an order. */
import { useRef } from 'react';

import type { PaymentReceipt } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { useFocusTrap } from '../../lib/use-focus-trap';
import { Icon } from '../../widgets/icon';
import { orderAmount } from './order-status';

export function PaymentReceiptDialog({ receipt, onClose }: { receipt: PaymentReceipt; onClose: () => void }) {
  const { t } = useI18n();
  const panel = useRef<HTMLDivElement>(null);
  useFocusTrap(panel, true);
  const rows: [string, string][] = [
    [t('orders.order'), receipt.orderReference ?? ''],
    [t('orders.amount'), orderAmount(receipt.currency, receipt.amount)],
    [t('orders.reference'), receipt.reference ?? t('orders.pendingRef')],
    [t('orders.statusLabel'), t('orders.paid')],
  ];
  return (
    <div className="dialog-backdrop" onKeyDown={(event) => event.key === 'Escape' && onClose()}>
      <div ref={panel} className="dialog orders-receipt" role="dialog" aria-modal="true" aria-labelledby="payment-receipt-title">
        <Icon name="check_circle" className="orders-receipt-check" />
        <h2 id="payment-receipt-title">{t('orders.paymentReceipt')}</h2>
        <p className="orders-subtitle">{t('orders.mmCompleted')}</p>
        <dl className="orders-receipt-rows">
          {rows.map(([label, value]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
        <button type="button" className="button button-primary button-block" onClick={onClose}>
          {t('common.done')}
        </button>
      </div>
    </div>
  );
}
