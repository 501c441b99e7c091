import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router-dom';
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import type { InventoryList, SessionState } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { kSignedOut, SessionProvider } from '../../../frame/session';
import { LocaleProvider } from '../../../i18n/locale-store';
import { InventoryScreen } from '../inventory-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const kList: InventoryList = {
  branchId: 'b1',
  batchesInStock: 3,
  products: ['Amoxil', 'Cetirizine', 'Ibuprofen', 'Paracetamol', 'Vitamin C', 'Zinc'].map((name, index) => ({
    id: `p${index}`,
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
    stock_total: index * 4,
    is_low_stock: true,
    lowest_cost: 1200,
    highest_price: 1500,
  })),
};

function sessionOf(role: 'admin' | 'operator'): SessionState {
  const admin = role === 'admin';
  return {
    ...kSignedOut,
    currentOperator: { id: 'o1', branch_id: 'b1', name: 'Amina', role, created_at: null },
    isAuthenticated: true,
    isAdmin: admin,
    permissions: { canEditInventory: admin, canViewInventoryDetail: true },
  };
}

/** The core's answers; the sync cycle answers only when `finishSync` is called. */
function answerCore(sync: Promise<unknown>) {
  vi.mocked(call).mockImplementation(async (method: string) => {
    if (method === 'stock.inventory') return kList;
    if (method === 'catalogue.lists') return { categories: ['Analgesics'], formulations: ['Tablet'] };
    if (method === 'sync.run') return sync;
    if (method === 'stock.productDetail') return { batches: [], saleLines: [] };
    return null;
  });
}

function show(role: 'admin' | 'operator') {
  render(
    <LocaleProvider initialLocale="en">
      <SessionProvider initial={sessionOf(role)}>
        <MemoryRouter>
          <InventoryScreen />
        </MemoryRouter>
      </SessionProvider>
    </LocaleProvider>,
  );
}

// Rendering the whole screen is slow on a busy machine; the waits below allow for it.
describe('the inventory screen', { timeout: 30_000 }, () => {
  beforeEach(() => vi.mocked(call).mockReset());
  // jsdom lays nothing out; the table draws the rows that fit in its scroll box, so give it one.
  beforeAll(() => {
    for (const side of ['clientHeight', 'clientWidth']) {
      Object.defineProperty(HTMLElement.prototype, side, { configurable: true, get: () => 800 });
    }
  });
  afterAll(() => {
    for (const side of ['clientHeight', 'clientWidth']) Reflect.deleteProperty(HTMLElement.prototype, side);
  });

  it('shows the local lists before the sync cycle ends, then its failure as the notice', async () => {
    let finishSync: (result: unknown) => void = () => {};
    answerCore(new Promise((resolve) => (finishSync = resolve)));
    show('admin');
    expect(await screen.findByText('6 products · 3 batches in stock', {}, { timeout: 5000 })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Paracetamol' })).toBeInTheDocument();
    expect(screen.queryByText(/Displaying the latest data/)).not.toBeInTheDocument();

    finishSync({ ok: false, message: 'Network error: connection refused' });
    expect(await screen.findByText('Network error: connection refused Displaying the latest data stored for this branch.', {}, { timeout: 5000 })).toBeInTheDocument();
  });

  it('counts six low products in the banner and names the first five', async () => {
    answerCore(Promise.resolve({ ok: true }));
    show('admin');
    const banner = (await screen.findByText('6 products low on stock', {}, { timeout: 5000 })).closest('div')!;
    expect(within(banner).getAllByRole('listitem').map((chip) => chip.textContent)).toEqual(['Amoxil', 'Cetirizine', 'Ibuprofen', 'Paracetamol', 'Vitamin C']);
  });

  it('offers an administrator the add buttons and the action column; the product opens its editor', async () => {
    answerCore(Promise.resolve({ ok: true }));
    show('admin');
    await userEvent.click(await screen.findByRole('button', { name: 'Zinc' }, { timeout: 5000 }));
    expect(screen.getByRole('dialog', { name: 'Edit Product' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Add Stock' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Add New Product' })).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: 'Edit Product' })).toHaveLength(6);
  });

  it('offers an operator neither add buttons nor actions; the product opens its detail', async () => {
    answerCore(Promise.resolve({ ok: true }));
    show('operator');
    await userEvent.click(await screen.findByRole('button', { name: 'Zinc' }, { timeout: 5000 }));
    expect(screen.getByRole('dialog', { name: 'Product Details' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Add Stock' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Add New Product' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Edit Product' })).not.toBeInTheDocument();
    expect(screen.queryByRole('columnheader', { name: 'Adjust' })).not.toBeInTheDocument();
  });
});
