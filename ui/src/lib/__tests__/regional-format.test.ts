import { describe, expect, it } from 'vitest';

import { cashAmount, deductedMoney, money, paymentLabel, regionalDate, regionalDateTime } from '../regional-format';

const kWhen = '2024-03-12T10:00:00Z';

describe('regional dates', () => {
  it('writes the date, and the date with time, in the default regional form', () => {
    expect(regionalDate(kWhen)).toBe(new Date(kWhen).toLocaleDateString(undefined));
    expect(regionalDateTime(kWhen)).toBe(new Date(kWhen).toLocaleString(undefined));
  });

  it.each([null, undefined, '', 'not a date'])('gives none for %j', (value) => {
    expect(regionalDate(value)).toBeNull();
    expect(regionalDateTime(value)).toBeNull();
  });
});

describe('amounts', () => {
  const regional = (amount: number, digits: number) =>
    amount.toLocaleString(undefined, { minimumFractionDigits: digits, maximumFractionDigits: digits });

  it.each([
    [1500, `TZS ${regional(1500, 0)}`],
    [1234.5, `TZS ${regional(1234.5, 1)}`],
    [0.125, `TZS ${regional(0.125, 3)}`],
    [0, 'TZS 0'],
  ])('writes %d as money with at most three fraction digits and no trailing zeros', (amount, shown) => {
    expect(money(amount)).toBe(shown);
  });

  it('writes a deducted amount with a minus before the currency', () => {
    expect(deductedMoney(100)).toBe(`-TZS ${regional(100, 0)}`);
  });

  it.each([
    [1250.5, '1250.50'],
    [0, '0.00'],
    [-12.5, '-12.50'],
    [1234567, '1234567.00'],
  ])('writes cash %d with exactly two fraction digits and no grouping', (amount, shown) => {
    expect(cashAmount(amount)).toBe(shown);
  });
});

describe('paymentLabel', () => {
  it.each([
    ['cash', 'CASH'],
    ['mobile_money', 'MOBILE MONEY'],
    ['a_b_c', 'A B_C'],
  ])('writes %s as %s', (method, label) => {
    expect(paymentLabel(method)).toBe(label);
  });
});
