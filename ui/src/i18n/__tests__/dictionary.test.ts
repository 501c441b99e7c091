import { describe, expect, it } from 'vitest';

import { dictionary, fillPlaceholders, lookup, translate } from '../dictionary';

const placeholdersOf = (text: string) => new Set(text.match(/\{[A-Za-z0-9_]+\}/g) ?? []);

describe('dictionary tables', () => {
  it('hold the same keys in English and Swahili', () => {
    expect(Object.keys(dictionary.sw).sort()).toEqual(Object.keys(dictionary.en).sort());
  });

  it('have no empty text and only area.name keys', () => {
    for (const table of [dictionary.en, dictionary.sw]) {
      for (const [key, text] of Object.entries(table)) {
        expect(key).toMatch(/^[a-z]+\.[A-Za-z0-9_]+$/);
        expect(text.trim(), key).not.toBe('');
      }
    }
  });

  it('use the same placeholders in both languages', () => {
    for (const [key, text] of Object.entries(dictionary.en)) {
      expect(placeholdersOf(dictionary.sw[key]), key).toEqual(placeholdersOf(text));
    }
  });

  it.each([
    ['nav.pos', 'POS', 'Mauzo (POS)'],
    ['nav.inventory', 'Inventory', 'Hisa na Dawa'],
    ['common.lock', 'Lock POS', 'Funga Kituo cha Mauzo'],
    ['login.invalidPin', 'Incorrect PIN', 'PIN si sahihi'],
    ['pos.completeSale', 'Complete Sale', 'Kamilisha Mauzo'],
    ['topbar.switch_sw', 'Switch to Kiswahili', 'Badilisha kwenda Kiswahili'],
    ['topbar.switch_en', 'Switch to English', 'Badilisha kwenda Kiingereza'],
    [
      'settings.syncedAt',
      'Synced at {time} — pulled {pulled}, pushed {pushed}',
      'Imesawazishwa saa {time} — yaliyopuliwa {pulled}, yaliyotumwa {pushed}',
    ],
    ['login.title', 'Marovi POS', 'Marovi POS'],
  ])('quotes %s exactly', (key, en, sw) => {
    expect(dictionary.en[key]).toBe(en);
    expect(dictionary.sw[key]).toBe(sw);
  });

  it.each([
    ['orders.statusPending', 'Inasubiri idhini ya msambazaji'],
    ['orders.statusApproved', 'Imeidhinishwa — tayari kulipwa'],
    ['orders.statusConfirmed', 'Imelipwa — inasubiri kusafirishwa'],
    ['orders.statusShipped', 'Imesafirishwa'],
    ['orders.statusDelivered', 'Imewasili'],
    ['orders.statusCancelled', 'Imeghairiwa'],
  ])('quotes the Swahili order status %s exactly', (key, sw) => {
    expect(dictionary.sw[key]).toBe(sw);
  });

  it('holds the texts the frame names', () => {
    expect(dictionary.en['settings.signOut']).toBe('Sign Out');
    expect(dictionary.en['reports.noExpenses']).toBe(
      'No expenses recorded for this period. Use "Add Expense" to record rent, salaries, utilities, and other branch costs.',
    );
  });
});

describe('lookup', () => {
  const tables = {
    en: { 'pos.cart': 'Sale Cart', 'pos.tax': 'Tax' },
    sw: { 'pos.cart': 'Kikapu cha Mauzo' },
  };

  it.each([
    ['sw', 'pos.cart', 'Kikapu cha Mauzo'],
    ['sw', 'pos.tax', 'Tax'],
    ['en', 'pos.cart', 'Sale Cart'],
    ['sw', 'pos.unknown', 'pos.unknown'],
    ['en', 'pos.unknown', 'pos.unknown'],
  ] as const)('in %s finds %s as %j', (locale, key, expected) => {
    expect(lookup(locale, key, tables)).toBe(expected);
  });
});

describe('placeholders', () => {
  it('fill each placeholder once, in any order of the text', () => {
    expect(translate('sw', 'settings.syncedAt', { time: '14:05', pulled: 3, pushed: 0 })).toBe(
      'Imesawazishwa saa 14:05 — yaliyopuliwa 3, yaliyotumwa 0',
    );
    expect(fillPlaceholders('{a} and {a}', { a: 'x' })).toBe('x and {a}');
  });

  it('insert numbers in plain decimal form and values literally', () => {
    expect(fillPlaceholders('{n}', { n: 1234567.5 })).toBe('1234567.5');
    expect(fillPlaceholders('Sync failed: {error}', { error: 'cost $& {error}' })).toBe(
      'Sync failed: cost $& {error}',
    );
  });

  it('leave a placeholder without a value as it stands', () => {
    expect(translate('en', 'settings.syncFailed')).toBe('Sync failed: {error}');
    expect(translate('en', 'orders.waitingApproval', { other: 1 })).toContain('{supplier}');
  });
});
