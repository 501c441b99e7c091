import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import type { CompletedSale } from '../../../bridge/core-types';
import { translate, type Locale } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { money } from '../../../lib/regional-format';
import { SaleCompletedDialog } from '../sale-completed-dialog';

const kSale: CompletedSale = {
  saleId: 's1',
  receiptNumber: 'RCP-M5XRFYO0',
  createdAt: '2025-01-15T10:30:00.000Z',
  paymentMethod: 'mobile_money',
  taxRate: 10,
  subtotal: 1000,
  tax: 100,
  discount: 100,
  total: 1000,
  tendered: 0,
  change: 0,
  tender: 1000,
};

function open(sale: Partial<CompletedSale>, locale: Locale = 'en') {
  render(
    <LocaleProvider initialLocale={locale}>
      <SaleCompletedDialog sale={{ ...kSale, ...sale }} onDone={() => {}} />
    </LocaleProvider>,
  );
  return screen.getByRole('dialog', { name: translate(locale, 'pos.saleCompleted') });
}

describe('the sale-completed dialog', () => {
  it.each<Locale>(['en', 'sw'])('shows receipt, date, payment, total and change in %s, with Done focused', (locale) => {
    const t = (key: string) => translate(locale, key);
    const dialog = open({}, locale);
    expect(dialog).toHaveTextContent(t('pos.transactionReceipt'));
    for (const [key, value] of [
      ['receipt.receipt', 'RCP-M5XRFYO0'],
      ['receipt.date', new Date(kSale.createdAt).toLocaleString(undefined)],
      ['receipt.payment', 'MOBILE MONEY'],
      ['receipt.total', money(1000)],
      // Nothing tendered: the tender is the total and the change 0, still shown.
      ['receipt.change', money(0)],
    ]) {
      expect(within(dialog).getByText(t(key), { exact: true }).nextElementSibling).toHaveTextContent(value);
    }
    expect(within(dialog).queryByText(t('pos.tax'))).toBeNull();
    expect(within(dialog).getByRole('button', { name: t('pos.done') })).toHaveFocus();
  });

  it('shows no change row when the tender is 0', () => {
    const dialog = open({ tender: 0, total: 0 });
    expect(within(dialog).queryByText(translate('en', 'receipt.change'))).toBeNull();
  });
});
