import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { CounterStock, SaleLine, SaleTotals } from '../../../bridge/core-types';
import { call, RpcError } from '../../../bridge/rpc-client';
import { translate } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { money } from '../../../lib/regional-format';
import { PosScreen } from '../pos-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const en = (key: string) => translate('en', key);

const kStock = {
  products: [
    { id: 'p1', generic_name: 'Paracetamol', brand_name: 'Panadol', barcode: '6001' },
    { id: 'p2', generic_name: 'Amoxicillin', brand_name: null, barcode: '6002' },
  ],
  batches: [
    { id: 'b1', product_id: 'p1', quantity: 2, sale_price: 500, expired: false },
    { id: 'b2', product_id: 'p2', quantity: 9, sale_price: 800, expired: true },
  ],
  taxRate: 10,
} as unknown as CounterStock;

const entryOf = (batchId: string) => {
  const batch = kStock.batches.find((b) => b.id === batchId)!;
  return { batch, product: kStock.products.find((p) => p.id === batch.product_id)! };
};

/** Totals no page could work out by itself, so the test sees that the core's are shown. */
function fakeTotals(lines: SaleLine[]): SaleTotals {
  const units = lines.reduce((sum, line) => sum + line.quantity, 0);
  return { taxRate: 7.5, subtotal: units * 1000.25, tax: 3, discount: 0, total: units * 1111.5, tendered: 0, change: 0, tender: units * 1111.5 };
}

let completeSale: (params: unknown) => Promise<unknown>;

beforeEach(() => {
  completeSale = async () => ({ ...fakeTotals([{ batchId: 'b1', quantity: 1 }]), saleId: 's1', receiptNumber: 'RCP-M5XRFYO0', createdAt: '2025-01-15T10:30:00.000Z', paymentMethod: 'cash' });
  vi.mocked(call).mockImplementation(async (method: string, params?: unknown) => {
    const p = params as Record<string, unknown>;
    switch (method) {
      case 'sale.load':
        return kStock;
      case 'sale.lookup':
        return p.code === '6001' ? entryOf('b1') : p.code === '6002' ? entryOf('b2') : null;
      case 'sale.pick':
        return String(p.query).toLowerCase().startsWith('para') ? entryOf('b1') : null;
      case 'sale.totals':
        return fakeTotals(p.lines as SaleLine[]);
      case 'sale.complete':
        return completeSale(params);
      default:
        return null;
    }
  });
});

afterEach(() => vi.mocked(call).mockReset());

async function openCounter() {
  const user = userEvent.setup();
  render(
    <LocaleProvider initialLocale="en">
      <PosScreen />
    </LocaleProvider>,
  );
  await screen.findByRole('button', { name: /Paracetamol/ });
  return user;
}

const codeField = () => screen.getByRole('textbox', { name: en('pos.scanBarcode') });
const cart = () => screen.getByRole('region', { name: en('pos.cart') });

describe('the counter', () => {
  it.each([
    ['F9', '{F9}'],
    ['Ctrl+Enter', '{Control>}{Enter}{/Control}'],
  ])('sells a scanned item with %s, and Enter closes the receipt, keyboard only', async (_name, shortcut) => {
    const user = await openCounter();
    expect(codeField()).toHaveFocus();

    await user.keyboard('6001{Enter}');
    expect(await within(cart()).findByText('Paracetamol')).toBeVisible();
    expect(codeField()).toHaveValue('');
    expect(codeField()).toHaveFocus();

    await user.keyboard(shortcut);
    const dialog = await screen.findByRole('dialog', { name: en('pos.saleCompleted') });
    expect(within(dialog).getByText('RCP-M5XRFYO0')).toBeVisible();
    expect(call).toHaveBeenCalledWith('sale.complete', { lines: [{ batchId: 'b1', quantity: 1 }], paymentMethod: 'cash', discount: '0', tendered: '' });

    await user.keyboard('{Enter}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(codeField()).toHaveFocus();
    expect(screen.queryByRole('region', { name: en('pos.cart') })).toBeNull();
  });

  it('adds what the camera scanner reports and closes it', async () => {
    const user = await openCounter();
    await user.click(screen.getByRole('button', { name: en('pos.scanBarcode') }));
    const scanner = await screen.findByRole('dialog', { name: 'Scan Barcode / QR' });
    await user.type(within(scanner).getByPlaceholderText('Enter barcode manually...'), ' 6001 ');
    await user.click(within(scanner).getByRole('button', { name: 'Add' }));
    expect(await within(cart()).findByText('Paracetamol')).toBeVisible();
    expect(screen.queryByRole('dialog', { name: 'Scan Barcode / QR' })).toBeNull();
    expect(call).toHaveBeenCalledWith('sale.lookup', { code: '6001' });
  });

  it('shows the totals the core computed', async () => {
    const user = await openCounter();
    await user.keyboard('6001{Enter}');
    await user.click(await screen.findByRole('button', { name: '+ Paracetamol' }));
    const payment = screen.getByRole('complementary', { name: en('pos.payment') });
    await waitFor(() => expect(payment).toHaveTextContent(money(2 * 1111.5)));
    expect(payment).toHaveTextContent(`${en('pos.tax')} (7.5%)`);
    expect(payment).toHaveTextContent(money(2 * 1000.25));
  });

  it('stops "+" and a repeated scan at the batch stock', async () => {
    const user = await openCounter();
    await user.keyboard('6001{Enter}6001{Enter}6001{Enter}');
    const quantity = await within(cart()).findByLabelText(`${en('common.quantity')}: Paracetamol`);
    await waitFor(() => expect(quantity).toHaveTextContent('2'));
    await user.click(screen.getByRole('button', { name: '+ Paracetamol' }));
    expect(quantity).toHaveTextContent('2');
    await user.click(screen.getByRole('button', { name: '- Paracetamol' }));
    expect(quantity).toHaveTextContent('1');
    await user.click(screen.getByRole('button', { name: '- Paracetamol' }));
    expect(screen.queryByRole('region', { name: en('pos.cart') })).toBeNull();
  });

  it.each([
    ['a click on its tile', async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: /Amoxicillin/ }))],
    ['its barcode', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('6002{Enter}')],
  ])('refuses an expired batch chosen by %s and says why', async (_name, choose) => {
    const user = await openCounter();
    expect(screen.getByRole('button', { name: /Amoxicillin/ })).toHaveTextContent(en('pos.expired'));
    await choose(user);
    expect(await screen.findByRole('alert')).toHaveTextContent(en('pos.expiredBatch'));
    expect(screen.queryByRole('region', { name: en('pos.cart') })).toBeNull();
    expect(screen.getByRole('button', { name: en('pos.completeSale') })).toBeDisabled();
  });

  it('shows a refused sale with the core message unchanged and keeps the cart', async () => {
    const refusal = 'Only 1 unit of Paracetamol (batch b1) is left; lower the quantity.';
    completeSale = async () => {
      throw new RpcError(refusal);
    };
    const user = await openCounter();
    await user.keyboard('6001{Enter}');
    await within(cart()).findByText('Paracetamol');
    await user.click(screen.getByRole('button', { name: en('pos.completeSale') }));
    // The whole message, word for word, as one text of the error line.
    expect(await within(await screen.findByRole('alert')).findByText(refusal, { exact: true })).toBeVisible();
    expect(within(cart()).getByText('Paracetamol')).toBeVisible();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('adds by search: Enter picks through the core, a click on a list entry adds that batch', async () => {
    const user = await openCounter();
    const search = screen.getByRole('searchbox', { name: en('pos.searchPlaceholder') });
    await user.type(search, 'pana');
    const list = screen.getByRole('list', { name: en('pos.searchPlaceholder') });
    await user.click(within(list).getByRole('button', { name: /Paracetamol/ }));
    expect(search).toHaveValue('');
    expect(codeField()).toHaveFocus();
    await user.type(search, 'para{Enter}');
    await waitFor(() => expect(within(cart()).getByLabelText(`${en('common.quantity')}: Paracetamol`)).toHaveTextContent('2'));
    expect(search).toHaveValue('');

    await user.type(search, 'zzz');
    expect(screen.getByText('No in-stock products match your search.')).toBeVisible();
  });

  it('draws a bounded page of tiles for a long stock list', async () => {
    const many = {
      products: [{ id: 'p', generic_name: 'Bulk', brand_name: null, barcode: null }],
      batches: Array.from({ length: 50_000 }, (_, i) => ({ id: `b${i}`, product_id: 'p', quantity: 1, sale_price: 1, expired: false })),
      taxRate: 10,
    };
    vi.mocked(call).mockImplementation(async (method: string) => (method === 'sale.load' ? many : method === 'sale.totals' ? fakeTotals([]) : null));
    render(
      <LocaleProvider initialLocale="en">
        <PosScreen />
      </LocaleProvider>,
    );
    const more = await screen.findByRole('button', { name: en('pos.showMore') });
    const tiles = () => screen.getAllByRole('button', { name: /Bulk/ }).length;
    expect(tiles()).toBeLessThan(100);
    const first = tiles();
    await act(async () => more.click());
    expect(tiles()).toBe(2 * first);
  });
});
