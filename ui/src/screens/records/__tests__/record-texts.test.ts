import { describe, expect, it } from 'vitest';

import type { AuditEntry } from '../../../bridge/core-types';
import { translate } from '../../../i18n/dictionary';
import { auditActionLabel, auditChange, auditMatches } from '../record-texts';

const en = (key: string) => translate('en', key);

function entry(fields: Partial<AuditEntry>): AuditEntry {
  return {
    id: 'e1',
    action: 'stock_adjustment',
    entity_type: 'batch',
    created_at: '2025-03-04T23:30:00.000Z',
    synced: 0,
    actor: 'Amina',
    detail: { product_name: 'Paracetamol', reason: 'Damaged in transit' },
    ...fields,
  };
}

describe('audit texts', () => {
  it.each([
    [{ old_quantity: 12, new_quantity: 20, amount: 8 }, '12 → 20 (+8)'],
    [{ old_quantity: 20, new_quantity: 15, amount: -5 }, '20 → 15 (-5)'],
    [{ old_quantity: 3, new_quantity: 3, amount: 0 }, '3 → 3 (0)'],
    [{ old_quantity: 12, new_quantity: 0 }, '12 → 0'],
    [{ old_quantity: '12', new_quantity: 20, amount: 8 }, null],
    [{}, null],
  ])('writes the change of %j as %s', (detail, expected) => {
    expect(auditChange(detail)).toBe(expected);
  });

  it('names a stock adjustment by its dictionary text and other actions by their words', () => {
    expect(auditActionLabel('stock_adjustment', en)).toBe('Stock adjustment');
    expect(auditActionLabel('price_change_made', en)).toBe('price change made');
    expect(auditActionLabel(null, en)).toBe('');
  });

  it.each([
    ['', '', true],
    ['paracet', '', true], // product of the detail
    ['TRANSIT', '', true], // a word of the reason, any case
    ['amina', '', true], // actor
    ['stock adj', '', true], // the action's label
    ['stock_adj', '', true], // the action itself
    ['ibuprofen', '', false],
    ['', '2025-03-04', true], // the UTC date the time begins with
    ['', '2025-03-05', false],
    ['damaged', '2025-03-05', false], // both filters apply
  ])('search %j with date %j keeps the entry: %s', (search, date, kept) => {
    expect(auditMatches(entry({}), search, date, en)).toBe(kept);
  });

  it('searches nothing of an unreadable detail', () => {
    expect(auditMatches(entry({ detail: {}, actor: null }), 'paracetamol', '', en)).toBe(false);
  });
});
