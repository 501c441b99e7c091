import { describe, expect, it } from 'vitest';

import { isFourDigitPin, keptPinText, kManagerPinRule, kSignInPinRule, kStaffPinRule } from '../pin-text';

describe('keptPinText', () => {
  it.each([
    ['manager', kManagerPinRule, '12 34', '1234'],
    ['manager', kManagerPinRule, '12a34', '1234'],
    ['manager', kManagerPinRule, '12a3', '123'],
    ['manager', kManagerPinRule, '12345', '1234'],
    ['manager', kManagerPinRule, ' 1-2-3-4-5 ', '1234'],
    ['manager', kManagerPinRule, '１2 3-4', '234'],
    ['manager', kManagerPinRule, 'abcd', ''],
    ['sign-in', kSignInPinRule, 'ab 12', 'ab 12'],
    ['sign-in', kSignInPinRule, '123456789', '12345678'],
    ['staff', kStaffPinRule, '1234567890x', '1234567890x'],
  ])('the %s field keeps of %j: %j', (_field, rule, typed, kept) => {
    expect(keptPinText(typed, rule)).toBe(kept);
  });

  it.each([
    ['1234', true],
    ['123', false],
    ['12345', false],
    ['12a4', false],
  ])('%s is a four-digit PIN: %s', (pin, expected) => expect(isFourDigitPin(pin)).toBe(expected));
});
