import { describe, expect, it } from 'vitest';

import type { CatalogueItem } from '../../../bridge/core-types';
import { addToCart, categoriesOf, removeFromCart, setCartQuantity, visibleItems } from '../cart';

function offer(id: string, fields: Partial<CatalogueItem> = {}): CatalogueItem {
  return {
    id,
    supplierId: 's1',
    supplierName: 'Kilimanjaro Pharma',
    productName: `Product ${id}`,
    genericName: '',
    category: 'Analgesics',
    packSize: '',
    unitPrice: 100,
    currency: 'TZS',
    minOrderQty: 5,
    stockAvailable: 10,
    verified: false,
    ...fields,
  };
}

describe('the cart', () => {
  it('starts a line at the minimum order and adds one per further add', () => {
    let cart = addToCart([], offer('a'));
    cart = addToCart(cart, offer('b', { minOrderQty: 2 }));
    cart = addToCart(cart, offer('a'));
    expect(cart.map((line) => [line.item.id, line.quantity])).toEqual([
      ['a', 6],
      ['b', 2],
    ]);
  });

  it('ignores quantities below 1 and removes a line only when asked', () => {
    const cart = [{ item: offer('a'), quantity: 1 }];
    expect(setCartQuantity(cart, 'a', 0)).toBe(cart);
    expect(setCartQuantity(cart, 'a', 40)[0].quantity).toBe(40);
    expect(removeFromCart(cart, 'a')).toEqual([]);
  });
});

describe('browsing', () => {
  const catalogue = [
    offer('a', { productName: 'Panadol', category: 'Analgesics' }),
    offer('b', { productName: 'Amoxil', category: 'Antibiotics', supplierName: 'Pwani Medical' }),
    offer('c', { productName: 'Brufen', category: 'Analgesics' }),
  ];

  it('lists categories in the order they first appear', () => {
    expect(categoriesOf(catalogue)).toEqual(['Analgesics', 'Antibiotics']);
  });

  it.each([
    ['', null, ['a', 'b', 'c']],
    ['PANA', null, ['a']],
    ['pwani', null, ['b']],
    ['', 'Analgesics', ['a', 'c']],
    ['amox', 'Analgesics', []],
  ])('search %j in category %j shows %j', (search, category, shown) => {
    expect(visibleItems(catalogue, search, category).map((item) => item.id)).toEqual(shown);
  });
});
