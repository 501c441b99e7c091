/**
 * The summary shown right after a sale is recorded: receipt number, time, how it was paid, the
 * total and, when something was tendered, the change. "Done" (focused, so Enter presses it) is the
 * only way to close it.
 */
import { useRef } from 'react';

import type { CompletedSale } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money, paymentLabel, regionalDateTime } from '../../lib/regional-format';
import { Icon } from '../../widgets/icon';
import { PrintReceiptButton, ReceiptDivider, ReceiptPanel, ReceiptRow } from '../../widgets/receipt-parts';

export function SaleCompletedDialog({ sale, onDone }: { sale: CompletedSale; onDone: () => void }) {
  const { t } = useI18n();
  const done = useRef<HTMLButtonElement>(null);
  return (
    <ReceiptPanel labelledBy="sale-completed-title" focusFirst={done}>
      <div className="sale-completed-header">
        <Icon name="check_circle" className="sale-completed-icon receipt-screen-only" />
        <h2 id="sale-completed-title">{t('pos.saleCompleted')}</h2>
        <p>{t('pos.transactionReceipt')}</p>
      </div>
      <div className="receipt-box">
        <ReceiptRow label={t('receipt.receipt')} value={sale.receiptNumber} variant="number" />
        <ReceiptRow label={t('receipt.date')} value={regionalDateTime(sale.createdAt)} />
        <ReceiptRow label={t('receipt.payment')} value={paymentLabel(sale.paymentMethod)} />
        <ReceiptDivider />
        <ReceiptRow label={t('receipt.total')} value={money(sale.total)} variant="total" />
        {sale.tender > 0 && <ReceiptRow label={t('receipt.change')} value={money(sale.change)} />}
      </div>
      <div className="receipt-actions">
        <PrintReceiptButton />
        <button ref={done} type="button" className="button button-primary" onClick={onDone}>
          {t('pos.done')}
        </button>
      </div>
    </ReceiptPanel>
  );
}
