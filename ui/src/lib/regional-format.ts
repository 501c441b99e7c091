/**
 * Dates and amounts as the device's regional settings write them (the default locale of `Intl`),
 * whatever the language of the interface: the language changes words, never the form of dates and
 * numbers.
 *
 * - `regionalDate(timestamp)`: the date alone of an ISO timestamp, or null when it is missing or
 *   unreadable.
 * - `regionalDateTime(timestamp)`: the date and time of an ISO timestamp, or null likewise.
 * - `regionalNumber(amount)`: the amount with the regional grouping and decimal mark, at most three
 *   fraction digits and no trailing zeros, so fractions of a shilling stay visible.
 * - `money(amount)`: "TZS " and the regional number; `deductedMoney(amount)`: "-TZS " and it.
 * - `cashAmount(amount)`: the plain number with exactly two fraction digits (the shifts screen).
 * - `paymentLabel(method)`: a payment method code with its first "_" made a blank, in capitals.
 */
const kAmountFormat = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 });

function readableDate(timestamp: string | null | undefined): Date | null {
  if (!timestamp) return null;
  const date = new Date(timestamp);
  return Number.isNaN(date.getTime()) ? null : date;
}

export function regionalDate(timestamp: string | null | undefined): string | null {
  return readableDate(timestamp)?.toLocaleDateString(undefined) ?? null;
}

export function regionalDateTime(timestamp: string | null | undefined): string | null {
  return readableDate(timestamp)?.toLocaleString(undefined) ?? null;
}

export function regionalNumber(amount: number): string {
  return kAmountFormat.format(amount);
}

export function money(amount: number): string {
  return `TZS ${regionalNumber(amount)}`;
}

export function deductedMoney(amount: number): string {
  return `-TZS ${regionalNumber(amount)}`;
}

export function cashAmount(amount: number): string {
  return amount.toFixed(2);
}

export function paymentLabel(method: string): string {
  return method.replace('_', ' ').toUpperCase();
}
