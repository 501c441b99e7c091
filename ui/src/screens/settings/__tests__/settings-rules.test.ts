import { describe, expect, it } from 'vitest';

import { translate, type PlaceholderValues } from '../../../i18n/dictionary';
import { roleLabel, storeSettingsToSave, syncResultLine, type SyncOutcome } from '../settings-rules';

const t = (key: string, values?: PlaceholderValues) => translate('en', key, values);

describe('storeSettingsToSave', () => {
  it.each([
    ['all valid', { taxRate: '16', lowStock: '5', expiryDays: '45' }, { tax_rate: 16, low_stock_threshold: 5, expiry_days_threshold: 45 }],
    ['empty reads as 0', { taxRate: '', lowStock: '', expiryDays: '' }, { tax_rate: 0, low_stock_threshold: 0, expiry_days_threshold: 0 }],
    ['negative skipped', { taxRate: '-5', lowStock: '3', expiryDays: '30' }, { low_stock_threshold: 3, expiry_days_threshold: 30 }],
    ['ranges not enforced', { taxRate: '150', lowStock: '2.5', expiryDays: '0' }, { tax_rate: 150, low_stock_threshold: 2.5, expiry_days_threshold: 0 }],
    ['not a number skipped', { taxRate: 'abc', lowStock: 'Infinity', expiryDays: '7' }, { expiry_days_threshold: 7 }],
  ])('%s', (_, numbers, expected) => {
    const writes = storeSettingsToSave({ pharmacyName: ' Afya ', ...numbers });
    // The name always goes first and untrimmed; the numbers in their fixed order.
    expect(writes[0]).toEqual({ key: 'pharmacy_name', value: ' Afya ' });
    expect(Object.fromEntries(writes.slice(1).map(({ key, value }) => [key, value]))).toEqual(expected);
    expect(writes.slice(1).map(({ key }) => key)).toEqual(Object.keys(expected));
  });
});

describe('syncResultLine', () => {
  const now = new Date('2025-03-01T09:15:00Z');
  it.each<[string, SyncOutcome, string, 'success' | 'error']>([
    ['already running', { result: { ok: true, message: 'already syncing' } }, 'A sync is already running — hang tight.', 'success'],
    ['offline', { result: { ok: true, message: 'offline — data is saved on this device' } }, 'Offline — changes will sync when connection returns.', 'success'],
    ['counts', { result: { ok: true, pulled: 3, pushed: 2 } }, `Synced at ${now.toLocaleTimeString()} — pulled 3, pushed 2`, 'success'],
    ['absent counts', { result: { ok: true } }, `Synced at ${now.toLocaleTimeString()} — pulled 0, pushed 0`, 'success'],
    ['failed cycle', { result: { ok: false, message: 'not linked' } }, 'Sync failed: not linked', 'error'],
    ['failed without message', { result: { ok: false } }, 'Sync failed: ', 'error'],
    ['raised error', { failure: 'Network error' }, 'Sync failed: Network error', 'error'],
  ])('%s', (_, outcome, text, tone) => {
    expect(syncResultLine(outcome, t, now)).toEqual({ text, tone });
  });
});

it('capitalises the first letter of a role', () => {
  expect([roleLabel('admin'), roleLabel('operator'), roleLabel(null)]).toEqual(['Admin', 'Operator', '']);
});
