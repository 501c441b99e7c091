/**
 * The receipts tab: one table row per sale the filter keeps, newest first. Only the rows in view
 * are drawn (and their pages read), so the list scrolls smoothly through any number of sales; a
 * row whose page is still being read shows as an empty row of the same height.
 */
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useRef } from 'react';

import type { ReceiptRecord } from '../../bridge/core-types';
import { useI18n } from '../../i18n/locale-store';
import { money, paymentLabel } from '../../lib/regional-format';
import { Icon } from '../../widgets/icon';
import { IconButton } from '../../widgets/icon-button';
import { localDateAndTime } from './record-texts';
import type { ReceiptPages } from './use-receipt-pages';

const kRowHeight = 52;
const kColumns = 7;

interface ReceiptsTableProps {
  pages: ReceiptPages;
  total: number;
  onView: (record: ReceiptRecord) => void;
}

export function ReceiptsTable({ pages, total, onView }: ReceiptsTableProps) {
  const { t } = useI18n();
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useVirtualizer({
    count: total,
    getScrollElement: () => scroller.current,
    estimateSize: () => kRowHeight,
    overscan: 10,
    // Until the first measurement the view's size is unknown: draw a screenful.
    initialRect: { width: 1024, height: 600 },
  });
  const shown = rows.getVirtualItems();
  const first = shown.at(0)?.index ?? 0;
  const last = shown.at(-1)?.index ?? 0;
  const { need } = pages;
  useEffect(() => {
    if (total > 0) need(first, last);
  }, [need, first, last, total]);

  const before = shown.at(0)?.start ?? 0;
  const after = rows.getTotalSize() - (shown.at(-1)?.end ?? 0);
  return (
    <div ref={scroller} className="records-scroller">
      <table className="data-table records-table">
        <colgroup>
          <col className="records-col-number" />
          <col className="records-col-date" />
          <col />
          <col className="records-col-items" />
          <col className="records-col-total" />
          <col className="records-col-payment" />
          <col className="records-col-view" />
        </colgroup>
        <thead>
          <tr>
            <th scope="col">{t('records.receiptNo')}</th>
            <th scope="col">{t('records.dateCol')}</th>
            <th scope="col">{t('records.operator')}</th>
            <th scope="col">{t('records.itemsCol')}</th>
            <th scope="col" className="records-amount">
              {t('records.totalCol')}
            </th>
            <th scope="col">{t('records.paymentCol')}</th>
            <th scope="col" />
          </tr>
        </thead>
        <tbody>
          {total === 0 ? (
            <tr>
              <td colSpan={kColumns} className="records-empty">
                <Icon name="receipt_long" />
                <span>{t('records.noReceipts')}</span>
              </td>
            </tr>
          ) : (
            <>
              {before > 0 && <tr aria-hidden="true" style={{ height: before }} />}
              {shown.map((row) => (
                <ReceiptRow key={row.index} record={pages.entryAt(row.index)} onView={onView} />
              ))}
              {after > 0 && <tr aria-hidden="true" style={{ height: after }} />}
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}

function ReceiptRow({ record, onView }: { record: ReceiptRecord | undefined; onView: (record: ReceiptRecord) => void }) {
  const { t } = useI18n();
  if (!record) {
    return (
      <tr className="records-row records-row-pending">
        <td colSpan={kColumns} />
      </tr>
    );
  }
  return (
    <tr className="records-row">
      <td className="records-number">{record.receipt_number}</td>
      <td>{localDateAndTime(record.created_at)}</td>
      <td>{record.operator_name ?? 'Unknown'}</td>
      <td>{record.items.length} items</td>
      <td className="records-amount">{money(record.total)}</td>
      <td>{record.payment_method ? paymentLabel(record.payment_method) : 'N/A'}</td>
      <td>
        <IconButton icon="visibility" label={`${t('records.view')} ${record.receipt_number}`} onClick={() => onView(record)} />
      </td>
    </tr>
  );
}
