/**
 * How the shifts screen writes what it shows.
 *
 * - `shiftDuration(openedAt, closedAt)`: whole hours and whole remaining minutes, cut down:
 *   "2h 5m" from one hour on, else "59m".
 * - `signedCash(amount)`: the cash amount with "+" before it when it is 0 or more ("+0.00").
 */
import { cashAmount } from '../../lib/regional-format';

const kMinuteMs = 60_000;

export function shiftDuration(openedAt: string, closedAt: string): string {
  const minutes = Math.floor((Date.parse(closedAt) - Date.parse(openedAt)) / kMinuteMs);
  const hours = Math.floor(minutes / 60);
  return hours >= 1 ? `${hours}h ${minutes % 60}m` : `${minutes}m`;
}

export function signedCash(amount: number): string {
  return amount >= 0 ? `+${cashAmount(amount)}` : cashAmount(amount);
}
