import { describe, expect, it } from 'vitest';

import type { StockEntry } from '../../../bridge/core-types';
import { addToCart, changeQuantity, removeLine, saleLines, type CartLine } from '../cart';

function entry(batchId: string, quantity: number, salePrice = 500): StockEntry {
  return {
    product: { id: `p-${batchId}`, generic_name: `Medicine ${batchId}` } as StockEntry['product'],
    batch: { id: batchId, product_id: `p-${batchId}`, quantity, sale_price: salePrice, expired: false } as StockEntry['batch'],
  };
}

const quantities = (lines: CartLine[]) => lines.map((line) => [line.entry.batch.id, line.quantity]);

describe('the cart', () => {
  it('keeps one line per batch, in the order the lines were made, priced when made', () => {
    let cart = addToCart([], entry('b1', 5, 250));
    cart = addToCart(cart, entry('b2', 5));
    cart = addToCart(cart, entry('b1', 5, 999));
    expect(quantities(cart)).toEqual([
      ['b1', 2],
      ['b2', 1],
    ]);
    expect(cart[0].unitPrice).toBe(250);
    expect(saleLines(cart)).toEqual([
      { batchId: 'b1', quantity: 2 },
      { batchId: 'b2', quantity: 1 },
    ]);
  });

  it('never adds beyond the stock the batch was loaded with', () => {
    const limited = entry('b1', 2);
    const cart = addToCart(addToCart(addToCart([], limited), limited), limited);
    expect(quantities(cart)).toEqual([['b1', 2]]);
  });

  it.each([
    ['"+" below the stock grows the line', 2, 3, 1, [['b1', 3]]],
    ['"+" at the stock leaves it', 3, 3, 1, [['b1', 3]]],
    ['"-" above 1 shrinks the line', 2, 3, -1, [['b1', 1]]],
    ['"-" at 1 removes the line', 1, 3, -1, []],
  ])('%s', (_name, quantity, stock, step, expected) => {
    const cart: CartLine[] = [{ entry: entry('b1', stock), quantity, unitPrice: 500 }];
    expect(quantities(changeQuantity(cart, 'b1', step))).toEqual(expected);
  });

  it('removes only the chosen line', () => {
    const cart = addToCart(addToCart([], entry('b1', 5)), entry('b2', 5));
    expect(quantities(removeLine(cart, 'b1'))).toEqual([['b2', 1]]);
  });
});
