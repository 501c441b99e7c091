import { describe, expect, it } from 'vitest';

import type { InventoryProduct } from '../../../bridge/core-types';
import { addStockCheck, catalogueLabel } from '../add-stock-dialog';
import { batchLabel, lowStockProducts, shownProducts, syncNotice } from '../inventory-rules';

function product(name: string, extra: Partial<InventoryProduct> = {}): InventoryProduct {
  return {
    id: name,
    generic_name: name,
    brand_name: '',
    category: '',
    formulation: null,
    requires_prescription: 0,
    barcode: null,
    updated_at: null,
    default_expiry: null,
    default_cost_price: null,
    default_sale_price: null,
    low_stock_threshold: 10,
    notify_threshold: 5,
    stock_total: 20,
    is_low_stock: false,
    lowest_cost: 0,
    highest_price: 0,
    ...extra,
  };
}

const kProducts = [
  product('Amoxicillin', { brand_name: 'Amoxil', category: 'Antibiotics', barcode: 'AbC-123' }),
  product('Paracetamol', { brand_name: 'Panadol', category: 'Analgesics', is_low_stock: true }),
  product('Zinc', { category: 'Minerals', is_low_stock: true }),
];

describe('the inventory search and filter', () => {
  it.each([
    ['', '', ['Amoxicillin', 'Paracetamol', 'Zinc']],
    ['PARA', '', ['Paracetamol']],
    ['panad', '', ['Paracetamol']],
    ['AbC', '', ['Amoxicillin']],
    ['abc', '', []], // the barcode matches only with the same letter case
    ['Zinc ', '', []], // used as typed: a trailing blank must be in the name
    ['', 'Antibiotics', ['Amoxicillin']],
    ['', 'Minerals', ['Zinc']], // a category outside the list still matches exactly
    ['para', 'Antibiotics', []],
  ])('search %j with category %j shows %j', (search, category, names) => {
    expect(shownProducts(kProducts, search, category).map((shown) => shown.generic_name)).toEqual(names);
  });

  it('keeps the low-stock list in list order', () => {
    expect(lowStockProducts(kProducts).map((low) => low.generic_name)).toEqual(['Paracetamol', 'Zinc']);
  });
});

describe('the notice a sync cycle leaves', () => {
  it.each([
    [{ ok: true, message: 'already syncing' }, null],
    [{ ok: true }, null],
    [{ ok: false, message: 'offline — data is saved on this device and will sync when back online' }, null],
    [{ ok: false, message: 'Network error: connection refused' }, 'Network error: connection refused'],
    [{ ok: false }, 'Could not refresh branch stock.'],
  ])('%j gives %j', (result, notice) => {
    expect(syncNotice(result, 'Could not refresh branch stock.')).toBe(notice);
  });
});

describe('the add-stock checks', () => {
  const base = { newMode: false, chosen: true, genericName: '', quantity: 3, expiryDate: '2027-01-01' };
  it.each([
    [{}, null],
    [{ chosen: false }, 'inventory.errSelectProduct'],
    [{ newMode: true, chosen: false, genericName: '   ' }, 'inventory.errGenericName'],
    [{ newMode: true, chosen: false, genericName: 'Zinc' }, null],
    [{ quantity: undefined }, 'inventory.errQuantity'],
    [{ quantity: 0 }, 'inventory.errQuantity'],
    [{ quantity: 2.5 }, 'inventory.errQuantity'],
    [{ expiryDate: '' }, 'inventory.errExpiry'],
    [{ chosen: false, expiryDate: '' }, 'inventory.errSelectProduct'], // the first failing check wins
  ])('%j fails with %j', (change, key) => {
    expect(addStockCheck({ ...base, ...change })).toBe(key);
  });
});

describe('labels', () => {
  it('names a batch by its number, else by the start of its id', () => {
    expect(batchLabel({ id: '0123456789abcdef', batch_number: 'LOT-1' })).toBe('LOT-1');
    expect(batchLabel({ id: '0123456789abcdef', batch_number: null })).toBe('01234567');
  });
  it('shows a catalogue product with its brand when it has one', () => {
    expect(catalogueLabel({ generic_name: 'Zinc', brand_name: '' })).toBe('Zinc');
    expect(catalogueLabel({ generic_name: 'Paracetamol', brand_name: 'Panadol' })).toBe('Paracetamol — Panadol');
  });
});
