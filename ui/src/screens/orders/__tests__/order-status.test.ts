import { describe, expect, it } from 'vitest';

import { orderAmount, statusChipClass, statusKey } from '../order-status';

describe('order status', () => {
  it.each([
    ['pending', 'orders.statusPending', 'chip chip-amber'],
    ['approved', 'orders.statusApproved', 'chip chip-violet'],
    ['confirmed', 'orders.statusConfirmed', 'chip chip-blue'],
    ['shipped', 'orders.statusShipped', 'chip chip-cyan'],
    ['delivered', 'orders.statusDelivered', 'chip chip-green'],
    ['cancelled', 'orders.statusCancelled', 'chip chip-red'],
    ['on_hold', 'orders.statusOn_hold', 'chip'],
  ])('%s reads %s in %s', (status, key, chip) => {
    expect(statusKey(status)).toBe(key);
    expect(statusChipClass(status)).toBe(chip);
  });

  it('shows amounts in the order currency, not a fixed TZS', () => {
    expect(orderAmount('KES', 0)).toBe('KES 0');
    expect(orderAmount('KES', 1234.5)).toMatch(/^KES 1.?234.5$/);
  });
});
