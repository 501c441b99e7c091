import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';

import { translate } from '../../i18n/dictionary';
import { LocaleProvider } from '../../i18n/locale-store';
import { deductedMoney, money } from '../../lib/regional-format';
import { ReceiptDialog, type ReceiptEntry } from '../receipt-dialog';

const en = (key: string) => translate('en', key);

const kSale: ReceiptEntry = {
  receiptNumber: 'RCP-M5XRFYO0',
  createdAt: '2025-01-15T10:30:00.000Z',
  operatorName: 'Amina',
  paymentMethod: 'mobile_money',
  items: [
    { productName: 'Paracetamol', quantity: 2, unitPrice: 250 },
    { productName: 'Amoxicillin', quantity: 1, unitPrice: 500 },
  ],
  tax: 100,
  discount: 100,
  total: 1000,
  tender: 1500,
  changeDue: 500,
};

function open(entry: Partial<ReceiptEntry>, onClose = () => {}) {
  render(
    <LocaleProvider initialLocale="en">
      <ReceiptDialog entry={{ ...kSale, ...entry }} onClose={onClose} />
    </LocaleProvider>,
  );
  return screen.getByRole('dialog');
}

/** The value shown beside a row's label, or null when the row is absent. */
function row(dialog: HTMLElement, label: string): string | null {
  const found = within(dialog).queryAllByText(label, { exact: true }).find((el) => el.classList.contains('receipt-row-label'));
  return found ? found.nextElementSibling!.textContent : null;
}

describe('the receipt dialog', () => {
  it('shows every row of a sale with tax, discount and tender', () => {
    const dialog = open({});
    expect(within(dialog).getByRole('heading', { name: 'Receipt RCP-M5XRFYO0' })).toBeVisible();
    expect(row(dialog, en('records.dateCol'))).toBe(new Date(kSale.createdAt).toLocaleString(undefined));
    expect(row(dialog, en('records.operator'))).toBe('Amina');
    expect(row(dialog, en('records.paymentMethod'))).toBe('MOBILE MONEY');
    expect(row(dialog, 'Paracetamol x2')).toBe(money(500));
    expect(row(dialog, 'Amoxicillin x1')).toBe(money(500));
    expect(row(dialog, en('records.subtotal'))).toBe(money(1000));
    expect(row(dialog, en('records.tax'))).toBe(money(100));
    expect(row(dialog, en('records.discount'))).toBe(deductedMoney(100));
    expect(row(dialog, en('receipt.total'))).toBe(money(1000));
    expect(row(dialog, en('records.tendered'))).toBe(money(1500));
    expect(row(dialog, en('receipt.change'))).toBe(money(500));
  });

  it('leaves out the tax, discount, tendered and change rows when they are 0', () => {
    const dialog = open({ tax: 0, discount: 0, tender: 0, changeDue: 0, total: 1000 });
    expect(row(dialog, en('records.subtotal'))).toBe(money(1000));
    for (const key of ['records.tax', 'records.discount', 'records.tendered', 'receipt.change']) {
      expect(row(dialog, en(key))).toBeNull();
    }
  });

  it('shows a tender equal to the total with a change of 0', () => {
    const dialog = open({ tender: 1000, changeDue: 0 });
    expect(row(dialog, en('records.tendered'))).toBe(money(1000));
    expect(row(dialog, en('receipt.change'))).toBe(money(0));
  });

  it('stands in for what the sale lacks', () => {
    const dialog = open({ receiptNumber: null, operatorName: null, paymentMethod: null });
    expect(within(dialog).getByRole('heading', { name: 'Receipt N/A' })).toBeVisible();
    expect(row(dialog, en('records.operator'))).toBe('Unknown');
    expect(row(dialog, en('records.paymentMethod'))).toBe('N/A');
  });

  it('closes by its close button and prints through the system dialog', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    const onClose = vi.fn();
    const user = userEvent.setup();
    const dialog = open({}, onClose);
    await user.click(within(dialog).getByRole('button', { name: en('receipt.print') }));
    expect(print).toHaveBeenCalledOnce();
    expect(onClose).not.toHaveBeenCalled();
    await user.click(within(dialog).getByRole('button', { name: en('common.close') }));
    expect(onClose).toHaveBeenCalledOnce();
  });
});
