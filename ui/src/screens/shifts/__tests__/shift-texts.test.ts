import { describe, expect, it } from 'vitest';

import { shiftDuration, signedCash } from '../shift-texts';

describe('shift texts', () => {
  it.each([
    ['2025-01-15T08:00:00.000Z', '2025-01-15T08:59:59.999Z', '59m'],
    ['2025-01-15T08:00:00.000Z', '2025-01-15T09:00:00.000Z', '1h 0m'],
    ['2025-01-15T08:00:00.000Z', '2025-01-15T10:05:30.000Z', '2h 5m'],
    ['2025-01-15T08:00:00.000Z', '2025-01-15T08:00:00.000Z', '0m'],
  ])('a shift from %s to %s lasted %s', (openedAt, closedAt, shown) => {
    expect(shiftDuration(openedAt, closedAt)).toBe(shown);
  });

  it.each([
    [150.5, '+150.50'],
    [0, '+0.00'],
    [-20, '-20.00'],
  ])('writes the difference %d as %s', (amount, shown) => {
    expect(signedCash(amount)).toBe(shown);
  });
});
