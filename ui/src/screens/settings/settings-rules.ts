/**
 * The settings screen's rules that need no core:
 * - `storeSettingsToSave(fields)`: what "Save" writes — the pharmacy name always, as typed, and
 *   each of tax rate, low stock level and expiry warning (in this order) when its text reads as a
 *   finite number of 0 or more (an empty field reads as 0); the others keep their stored value.
 * - `syncResultLine(outcome, t, now)`: the result line of a manual sync, with its tone.
 * - `roleLabel(role)`: a role with its first letter capitalised.
 */
import type { SyncResult } from '../../bridge/core-types';

export interface StoreFields {
  pharmacyName: string;
  taxRate: string;
  lowStock: string;
  expiryDays: string;
}

export interface SettingWrite {
  key: string;
  value: string | number;
}

export function storeSettingsToSave(fields: StoreFields): SettingWrite[] {
  const writes: SettingWrite[] = [{ key: 'pharmacy_name', value: fields.pharmacyName }];
  const numbers: [string, string][] = [
    ['tax_rate', fields.taxRate],
    ['low_stock_threshold', fields.lowStock],
    ['expiry_days_threshold', fields.expiryDays],
  ];
  for (const [key, text] of numbers) {
    const value = Number(text);
    if (Number.isFinite(value) && value >= 0) writes.push({ key, value });
  }
  return writes;
}

/** A finished cycle's result, or the message of the error the cycle raised. */
export type SyncOutcome = { result: SyncResult } | { failure: string };

export interface ResultLine {
  text: string;
  tone: 'success' | 'error';
}

export function syncResultLine(
  outcome: SyncOutcome,
  t: (key: string, values?: Record<string, string | number>) => string,
  now: Date,
): ResultLine {
  if ('failure' in outcome) return { text: t('settings.syncFailed', { error: outcome.failure }), tone: 'error' };
  const { ok, message = '', pulled = 0, pushed = 0 } = outcome.result;
  if (!ok) return { text: t('settings.syncFailed', { error: message }), tone: 'error' };
  if (message.startsWith('already syncing')) return { text: t('settings.syncAlreadyRunning'), tone: 'success' };
  if (message.startsWith('offline')) return { text: t('settings.offlineMsg'), tone: 'success' };
  return { text: t('settings.syncedAt', { time: now.toLocaleTimeString(), pulled, pushed }), tone: 'success' };
}

export function roleLabel(role: string | null): string {
  return role ? role.charAt(0).toUpperCase() + role.slice(1) : '';
}
