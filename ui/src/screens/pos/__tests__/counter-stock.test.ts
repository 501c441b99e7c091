import { describe, expect, it } from 'vitest';

import type { CounterStock } from '../../../bridge/core-types';
import { matchingEntries, stockEntries } from '../counter-stock';

const stock = {
  products: [
    { id: 'p1', generic_name: 'Paracetamol', brand_name: 'Panadol', barcode: '6001' },
    { id: 'p2', generic_name: 'Amoxicillin', brand_name: null, barcode: null },
  ],
  batches: [
    { id: 'b1', product_id: 'p2', quantity: 3 },
    { id: 'b2', product_id: 'gone', quantity: 4 },
    { id: 'b3', product_id: 'p1', quantity: 5 },
    { id: 'b4', product_id: 'p1', quantity: 6 },
  ],
  taxRate: 10,
} as unknown as CounterStock;

const batchIds = (query: string, limit?: number) => matchingEntries(stockEntries(stock), query, limit).map((e) => e.batch.id);

describe('the counter stock', () => {
  it('pairs each batch with its product in batch order and leaves out a batch without one', () => {
    expect(stockEntries(stock).map((e) => [e.batch.id, e.product.id])).toEqual([
      ['b1', 'p2'],
      ['b3', 'p1'],
      ['b4', 'p1'],
    ]);
  });

  it.each([
    ['  PANA ', ['b3', 'b4']],
    ['amox', ['b1']],
    ['600', ['b3', 'b4']],
    ['   ', ['b1', 'b3', 'b4']],
    ['ibuprofen', []],
  ])('filters by %j', (query, expected) => {
    expect(batchIds(query)).toEqual(expected);
  });

  it('stops at the limit', () => {
    expect(batchIds('', 2)).toEqual(['b1', 'b3']);
  });
});
