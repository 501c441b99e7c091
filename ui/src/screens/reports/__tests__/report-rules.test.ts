import { describe, expect, it } from 'vitest';

import type { StockDetail } from '../../../bridge/core-types';
import { amountEntry, defaultPeriod, sliceLabel, stockMatches } from '../report-rules';

const detail: StockDetail = {
  id: 'b1',
  productName: 'Paracetamol',
  brandName: 'Panadol',
  category: 'Analgesics',
  batchNumber: 'PX-77',
  quantity: 3,
  costPrice: 1,
  salePrice: 2,
  totalCostValue: 3,
  expiryDate: null,
};

describe('report rules', () => {
  it.each([
    ['1,250,000', '1250000'],
    ['12.5', '12.5'],
    ['TZS 4a0', '40'],
    ['1.2.3', '1.2.3'],
  ])('keeps only digits and points of %s', (typed, kept) => {
    expect(amountEntry(typed)).toBe(kept);
  });

  it.each([
    ['para', true],
    ['PANA', true],
    ['analg', true],
    ['px-7', true],
    ['   ', true],
    ['', true],
    ['amox', false],
    [' para', false],
  ])('stock search %j matches: %s', (search, matches) => {
    expect(stockMatches(detail, search)).toBe(matches);
  });

  it('starts the period 30 days back, in UTC dates', () => {
    const period = defaultPeriod(new Date('2025-03-31T12:00:00.000Z'));
    expect(period.to).toBe('2025-03-31');
    expect(period.from).toBe('2025-03-01');
  });

  it('labels a slice with its whole percentage', () => {
    expect(sliceLabel('MOBILE MONEY', 1)).toBe('MOBILE MONEY 100%');
    expect(sliceLabel('CASH', 0.335)).toBe('CASH 34%');
  });
});
