/**
 * The receipt of a stored sale, opened from the sale records: heading with the receipt number,
 * who sold it and how it was paid, one row per item, then the totals. It shows the values it is
 * given and reads nothing itself; it stays until its close button is pressed.
 */
import { useI18n } from '../i18n/locale-store';
import { deductedMoney, money, paymentLabel, regionalDateTime } from '../lib/regional-format';
import { IconButton } from './icon-button';
import { PrintReceiptButton, ReceiptDivider, ReceiptPanel, ReceiptRow } from './receipt-parts';

export interface ReceiptItem {
  productName: string;
  quantity: number;
  unitPrice: number;
}

/** A stored sale with its receipt, as the records list it. */
export interface ReceiptEntry {
  receiptNumber: string | null;
  createdAt: string;
  operatorName: string | null;
  paymentMethod: string | null;
  items: ReceiptItem[];
  tax: number;
  discount: number;
  total: number;
  tender: number;
  changeDue: number;
}

export function ReceiptDialog({ entry, onClose }: { entry: ReceiptEntry; onClose: () => void }) {
  const { t } = useI18n();
  // What the items came to before tax and discount, for every sale the counter records.
  const subtotal = entry.total - entry.tax + entry.discount;

  return (
    <ReceiptPanel labelledBy="receipt-dialog-title">
      <div className="dialog-header">
        <h2 id="receipt-dialog-title">Receipt {entry.receiptNumber ?? 'N/A'}</h2>
        <IconButton className="receipt-screen-only" icon="close" label={t('common.close')} onClick={onClose} />
      </div>
      <div className="receipt-box">
        <ReceiptRow label={t('records.dateCol')} value={regionalDateTime(entry.createdAt)} />
        <ReceiptRow label={t('records.operator')} value={entry.operatorName ?? 'Unknown'} />
        <ReceiptRow
          label={t('records.paymentMethod')}
          value={entry.paymentMethod ? paymentLabel(entry.paymentMethod) : 'N/A'}
        />
        <ReceiptDivider />
        <h3 className="receipt-items-heading">{t('records.itemsCol')}</h3>
        {entry.items.map((item, index) => (
          <ReceiptRow
            key={index}
            label={`${item.productName} x${item.quantity}`}
            value={money(item.unitPrice * item.quantity)}
          />
        ))}
        <ReceiptDivider />
        <ReceiptRow label={t('records.subtotal')} value={money(subtotal)} />
        {entry.tax > 0 && <ReceiptRow label={t('records.tax')} value={money(entry.tax)} />}
        {entry.discount > 0 && <ReceiptRow label={t('records.discount')} value={deductedMoney(entry.discount)} />}
        <ReceiptDivider />
        <ReceiptRow label={t('receipt.total')} value={money(entry.total)} variant="total" />
        {entry.tender > 0 && (
          <>
            <ReceiptRow label={t('records.tendered')} value={money(entry.tender)} />
            <ReceiptRow label={t('receipt.change')} value={money(entry.changeDue)} />
          </>
        )}
      </div>
      <div className="receipt-actions">
        <PrintReceiptButton />
      </div>
    </ReceiptPanel>
  );
}
