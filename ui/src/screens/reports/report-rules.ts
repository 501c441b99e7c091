/**
 * Small rules of the reports screen that need no core:
 * - `defaultPeriod(now)`: `from` is the UTC date of the moment 30 calendar days (local) before now,
 *   `to` the UTC date of now.
 * - `amountEntry(text)`: what the expense amount field keeps of a typed text — digits and points
 *   only, so a thousands comma is dropped as it is typed.
 * - `stockMatches(detail, search)`: the stock search: a blank search matches every batch, otherwise
 *   the product, brand, category or batch number contains it, ignoring case.
 * - `deviceNumberForm()`: the grouping and decimal marks of the device's region, for the CSV.
 * - `sliceLabel(name, share)`: a pie slice's label, the name and the whole percentage.
 */
import type { StockDetail } from '../../bridge/core-types';

export interface ReportPeriod {
  from: string;
  to: string;
}

const utcDate = (moment: Date) => moment.toISOString().slice(0, 10);

export function defaultPeriod(now: Date = new Date()): ReportPeriod {
  const start = new Date(now);
  start.setDate(start.getDate() - 30);
  return { from: utcDate(start), to: utcDate(now) };
}

export function todayUtc(now: Date = new Date()): string {
  return utcDate(now);
}

export function amountEntry(text: string): string {
  return text.replace(/[^0-9.]/g, '');
}

export function stockMatches(detail: StockDetail, search: string): boolean {
  const needle = search.trim() === '' ? '' : search.toLowerCase();
  if (needle === '') return true;
  return [detail.productName, detail.brandName, detail.category, detail.batchNumber].some((field) =>
    field.toLowerCase().includes(needle),
  );
}

export function deviceNumberForm(): { groupMark: string; decimalMark: string } {
  const parts = new Intl.NumberFormat(undefined).formatToParts(1234567.5);
  return {
    groupMark: parts.find((part) => part.type === 'group')?.value ?? '',
    decimalMark: parts.find((part) => part.type === 'decimal')?.value ?? '.',
  };
}

export function sliceLabel(name: string, share: number): string {
  return `${name} ${Math.round(share * 100)}%`;
}

/** A category code with a capital initial ("rent" -> "Rent"). */
export function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}
