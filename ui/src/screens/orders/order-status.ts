/**
 * How an order's displayed status reads on this screen: its dictionary key ("orders.status" and
 * the status with a capital first letter) and its chip colour (none for a status outside the six
 * known ones). Amounts read as the order's own currency, a blank and the regional number.
 */
import { regionalNumber } from '../../lib/regional-format';

const kChipColours: Record<string, string> = {
  pending: 'chip-amber',
  approved: 'chip-violet',
  confirmed: 'chip-blue',
  shipped: 'chip-cyan',
  delivered: 'chip-green',
  cancelled: 'chip-red',
};

export function statusKey(status: string): string {
  return `orders.status${status.charAt(0).toUpperCase()}${status.slice(1)}`;
}

export function statusChipClass(status: string): string {
  const colour = kChipColours[status];
  return colour ? `chip ${colour}` : 'chip';
}

export function orderAmount(currency: string | null, amount: number): string {
  return `${currency ?? 'TZS'} ${regionalNumber(amount)}`;
}
