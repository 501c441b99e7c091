import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { call } from '../../../bridge/rpc-client';
import type { CatalogueItem } from '../../../bridge/core-types';
import { LocaleProvider } from '../../../i18n/locale-store';
import { regionalNumber } from '../../../lib/regional-format';
import { MarketplaceScreen } from '../marketplace-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const kPanadol: CatalogueItem = {
  id: 'c1',
  supplierId: 's1',
  supplierName: 'Kilimanjaro',
  productName: 'Panadol',
  genericName: 'Paracetamol',
  category: 'Analgesics',
  packSize: '',
  unitPrice: 3500,
  currency: 'TZS',
  minOrderQty: 10,
  stockAvailable: 50,
  verified: true,
};

function renderScreen() {
  render(
    <LocaleProvider initialLocale="en">
      <MarketplaceScreen />
    </LocaleProvider>,
  );
}

describe('the marketplace screen', () => {
  afterEach(() => vi.restoreAllMocks());

  it('sends the cart with the stored wallet and announces the placed order', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.mocked(call).mockImplementation(async (method: string) => {
      if (method === 'marketplace.catalogue') return [kPanadol];
      if (method === 'settings.get') return '0712000111';
      if (method === 'marketplace.cartTotal') return 35000;
      if (method === 'marketplace.placeOrder') return { orderName: 'PO-1', total: 35000, note: 'Waiting for Kilimanjaro.' };
      return null;
    });
    renderScreen();
    const card = await screen.findByRole('listitem', { name: 'Panadol' });
    fireEvent.click(within(card).getByRole('button', { name: 'Add' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cart (1)' }));
    const cart = screen.getByRole('dialog', { name: 'Cart' });
    expect(within(cart).getByLabelText('Mobile-money wallet (shared with the order)')).toHaveValue('0712000111');
    fireEvent.click(within(cart).getByRole('button', { name: 'Place Order & Pay' }));

    await waitFor(() => expect(alert).toHaveBeenCalledWith(`Order PO-1 sent. Total TZS ${regionalNumber(35000)}. Waiting for Kilimanjaro.`));
    expect(call).toHaveBeenCalledWith('marketplace.placeOrder', {
      lines: [{ item: kPanadol, quantity: 10 }],
      wallet: '0712000111',
    });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Cart (0)' })).toBeInTheDocument();
  });

  it('keeps the cart when the order is refused and shows the reason', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    vi.mocked(call).mockImplementation(async (method: string) => {
      if (method === 'marketplace.catalogue') return [kPanadol];
      if (method === 'marketplace.placeOrder') throw new Error('This branch does not belong to your account.');
      return method === 'marketplace.cartTotal' ? 0 : null;
    });
    renderScreen();
    fireEvent.click(within(await screen.findByRole('listitem', { name: 'Panadol' })).getByRole('button', { name: 'Add' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cart (1)' }));
    fireEvent.click(screen.getByRole('button', { name: 'Place Order & Pay' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('This branch does not belong to your account.'));
    expect(within(screen.getByRole('dialog', { name: 'Cart' })).getAllByRole('listitem')).toHaveLength(1);
  });

  it('shows the catalogue failure with a retry button', async () => {
    vi.mocked(call).mockImplementation(async (method: string) => {
      if (method === 'marketplace.catalogue') throw new Error('Not signed in — sign in to browse supplier catalog.');
      return null;
    });
    renderScreen();
    expect(await screen.findByRole('alert')).toHaveTextContent('Not signed in — sign in to browse supplier catalog.');
    expect(screen.getByRole('button', { name: 'Retry' })).toBeInTheDocument();
    expect(screen.getByText('No supplier products yet')).toBeInTheDocument();
  });
});
