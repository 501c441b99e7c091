/**
 * What the records screen writes about a sale or an audit entry, and which audit entries a search
 * keeps (the audit list is at most 500 entries, held by the page; sales are filtered in the core).
 *
 * - `localDateAndTime(timestamp)`: the regional date, a space and the regional time.
 * - `auditActionLabel(action, t)`: "stock_adjustment" as its dictionary text, any other action
 *   with every "_" made a blank.
 * - `auditChange(detail)`: "old → new", with the signed amount in brackets when there is one;
 *   null unless both quantities are numbers.
 * - `auditMatches(entry, search, date, t)`: the search text (ignoring case) in the action, its
 *   label, the actor, the reason or the product name of the detail; the UTC date the entry's time
 *   begins with. Empty texts keep everything.
 * - `receiptEntryOf(record)`: a stored sale as the receipt dialog takes it.
 */
import type { AuditEntry, ReceiptRecord } from '../../bridge/core-types';
import type { ReceiptEntry } from '../../widgets/receipt-dialog';

type Translate = (key: string) => string;

export function localDateAndTime(timestamp: string): string {
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return '';
  return `${date.toLocaleDateString(undefined)} ${date.toLocaleTimeString(undefined)}`;
}

export function auditActionLabel(action: string | null, t: Translate): string {
  if (action === 'stock_adjustment') return t('records.auditActionStock');
  return (action ?? '').replaceAll('_', ' ');
}

const textOf = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const numberOf = (value: unknown): number | null => (typeof value === 'number' ? value : null);

export function auditProduct(entry: AuditEntry): string | null {
  return textOf(entry.detail.product_name);
}

export function auditReason(entry: AuditEntry): string | null {
  return textOf(entry.detail.reason);
}

export function auditChange(detail: Record<string, unknown>): string | null {
  const before = numberOf(detail.old_quantity);
  const after = numberOf(detail.new_quantity);
  if (before === null || after === null) return null;
  const amount = numberOf(detail.amount);
  const change = `${before} → ${after}`;
  if (amount === null) return change;
  return `${change} (${amount > 0 ? '+' : ''}${amount})`;
}

export function auditMatches(entry: AuditEntry, search: string, date: string, t: Translate): boolean {
  if (date && !entry.created_at.startsWith(date)) return false;
  if (!search) return true;
  const needle = search.toLowerCase();
  return [entry.action, auditActionLabel(entry.action, t), entry.actor, auditReason(entry), auditProduct(entry)].some(
    (text) => text?.toLowerCase().includes(needle),
  );
}

export function receiptEntryOf(record: ReceiptRecord): ReceiptEntry {
  return {
    receiptNumber: record.receipt_number,
    createdAt: record.created_at,
    operatorName: record.operator_name,
    paymentMethod: record.payment_method,
    items: record.items.map((item) => ({
      productName: item.product_name,
      quantity: item.quantity,
      unitPrice: item.unit_price,
    })),
    tax: record.tax,
    discount: record.discount,
    total: record.total,
    tender: record.tender,
    changeDue: record.change_due,
  };
}
