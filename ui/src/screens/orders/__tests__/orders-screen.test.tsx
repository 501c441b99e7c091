import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { call } from '../../../bridge/rpc-client';
import type { SupplierOrder } from '../../../bridge/core-types';
import { LocaleProvider } from '../../../i18n/locale-store';
import { OrdersScreen } from '../orders-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

function order(id: string, fields: Partial<SupplierOrder>): SupplierOrder {
  return {
    id,
    order_reference: `PO-${id}`,
    supplier_name: 'Kilimanjaro',
    currency: 'KES',
    status: 'pending',
    placed_at: '2026-01-02T10:00:00.000Z',
    supplier_approved_at: null,
    lines: [],
    total: 0,
    displayedStatus: 'pending',
    ...fields,
  };
}

const kOrders = [
  order('A', { supplier_approved_at: '2026-01-02T11:00:00.000Z', displayedStatus: 'approved', total: 300 }),
  order('B', {}),
];

function renderScreen() {
  render(
    <LocaleProvider initialLocale="en">
      <OrdersScreen />
    </LocaleProvider>,
  );
}

async function openCard(reference: string) {
  fireEvent.click(await screen.findByRole('button', { name: new RegExp(reference) }));
  return screen.getByRole('button', { name: new RegExp(reference) }).closest('li')!;
}

describe('the orders screen', () => {
  beforeEach(() => vi.mocked(call).mockReset());

  it('offers payment only for an approved order and names the supplier of one still waiting', async () => {
    vi.mocked(call).mockImplementation(async (method: string) => (method === 'orders.load' ? { orders: kOrders, wallet: '0712' } : null));
    renderScreen();
    const waiting = await openCard('PO-B');
    expect(waiting).toHaveTextContent('Waiting for Kilimanjaro to approve this order before payment.');
    expect(within(waiting).queryByRole('button', { name: 'Pay via mobile money' })).toBeNull();

    const approved = await openCard('PO-A');
    expect(approved).toHaveTextContent('Approved — ready to pay');
    expect(approved).toHaveTextContent('KES 300');
    expect(within(approved).getByLabelText('Mobile money number (0712 345 678)')).toHaveValue('0712');
  });

  it('shows the receipt of a completed payment, waiting for a reference when it has none', async () => {
    vi.mocked(call).mockImplementation(async (method: string) => {
      if (method === 'orders.load') return { orders: kOrders, wallet: null };
      if (method === 'orders.pay') return { receipt: { orderReference: 'PO-A', amount: 300, currency: 'KES', reference: null } };
      return null;
    });
    renderScreen();
    const card = await openCard('PO-A');
    fireEvent.change(within(card).getByLabelText('Mobile money number (0712 345 678)'), { target: { value: '0712345670' } });
    fireEvent.click(within(card).getByRole('button', { name: 'Pay via mobile money' }));
    const receipt = await screen.findByRole('dialog', { name: 'Payment Receipt' });
    expect(receipt).toHaveTextContent('Waiting for provider reference');
    expect(receipt).toHaveTextContent('KES 300');
    expect(call).toHaveBeenCalledWith('orders.pay', { orderId: 'A', wallet: '0712345670' });
    expect(call).toHaveBeenCalledWith('sync.run');
  });

  it('puts a failed payment into the error line', async () => {
    vi.mocked(call).mockImplementation(async (method: string) => {
      if (method === 'orders.load') return { orders: kOrders, wallet: null };
      if (method === 'orders.pay') throw new Error('Enter a mobile money wallet number to pay with.');
      return null;
    });
    renderScreen();
    const card = await openCard('PO-A');
    fireEvent.click(within(card).getByRole('button', { name: 'Pay via mobile money' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Enter a mobile money wallet number to pay with.');
  });
});
