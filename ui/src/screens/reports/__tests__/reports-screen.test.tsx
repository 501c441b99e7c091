import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { LoadedReport, Report } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { translate } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { ReportsScreen } from '../reports-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const en = (key: string) => translate('en', key);

function report(finance: Partial<Report['finance']> = {}): Report {
  return {
    sales: { totalRevenue: 0, totalSales: 0, avgTransaction: 0, totalTax: 0, totalDiscount: 0, byPaymentMethod: [], chartData: [] },
    finance: {
      revenue: 1000,
      cogs: 800,
      grossProfit: 200,
      expenses: 500,
      expensesByCategory: [],
      expenseRows: [],
      netProfit: -300,
      margin: -30,
      ...finance,
    },
    inventory: { totalProducts: 0, totalBatches: 0, totalStockValue: 0, lowStockItems: [], outOfStock: 0, stockDetails: [] },
    products: { topByRevenue: [], topByQuantity: [] },
    expiry: { expired: 0, expiring7days: 0, expiring30days: 0, expiring90days: 0, expiringList: [] },
  };
}

/** A core answering the report and the given other methods. */
function fakeCore(answers: Record<string, (params: unknown) => unknown>, loaded: Partial<LoadedReport> = {}) {
  vi.mocked(call).mockImplementation(async (method: string, params?: unknown) => {
    if (method === 'reports.load') return { report: report(), branchName: '', centreName: '', lastSyncedAt: null, ...loaded };
    const answer = answers[method];
    if (!answer) throw new Error(`unexpected ${method}`);
    return answer(params);
  });
}

function renderScreen() {
  render(
    <LocaleProvider initialLocale="en">
      <ReportsScreen />
    </LocaleProvider>,
  );
}

async function openFinance(user: ReturnType<typeof userEvent.setup>) {
  await user.click(await screen.findByRole('tab', { name: 'Finance' }));
}

afterEach(() => vi.mocked(call).mockReset());

describe('the reports screen', () => {
  it('shows a loss with its negative margin in the error colour', async () => {
    const user = userEvent.setup();
    fakeCore({});
    renderScreen();
    await openFinance(user);
    const net = screen.getByText('Net Loss · -30.0% margin').closest('.report-card') as HTMLElement;
    expect(within(net).getByText('TZS -300')).toHaveClass('report-tone-error');
    // The gross profit itself is positive and keeps the positive colour on its card.
    const gross = screen.getByText(en('reports.grossProfit')).closest('.report-card') as HTMLElement;
    expect(within(gross).getByText('TZS 200')).toHaveClass('report-tone-positive');
  });

  it('shows the header defaults of an unnamed, never synced branch', async () => {
    fakeCore({});
    renderScreen();
    expect(await screen.findByText('Current Branch')).toBeVisible();
    expect(screen.getByText('Main Pharmacy: Pharmacy Network • Never synced')).toBeVisible();
  });

  it.each([
    [{ ok: true }, 'Successfully synced branch data to main pharmacy.'],
    [{ ok: false }, 'Sync completed with status: Updated'],
    [{ ok: false, message: 'already syncing' }, 'Sync completed with status: already syncing'],
  ])('tells the outcome of a sync cycle %j', async (result, message) => {
    const user = userEvent.setup();
    fakeCore({ 'sync.run': () => result });
    renderScreen();
    await user.click(await screen.findByRole('button', { name: 'Sync to Pharmacy' }));
    expect(await screen.findByText(message)).toBeVisible();
    expect(screen.getByRole('button', { name: 'Sync to Pharmacy' })).toBeEnabled();
  });

  it('tells a failed sync with its own message', async () => {
    const user = userEvent.setup();
    fakeCore({
      'sync.run': () => {
        throw new Error('');
      },
    });
    renderScreen();
    await user.click(await screen.findByRole('button', { name: 'Sync to Pharmacy' }));
    expect(await screen.findByText('Sync failed. Terminal is operating offline.')).toBeVisible();
  });

  it('refuses an amount the core does not take and keeps the form', async () => {
    const user = userEvent.setup();
    const save = vi.fn(() => ({ saved: false, id: null }));
    fakeCore({ 'expenses.save': save });
    renderScreen();
    await openFinance(user);
    await user.click(screen.getByRole('button', { name: en('reports.addExpense') }));
    const saveButton = screen.getByRole('button', { name: en('common.save') });
    expect(saveButton).toBeDisabled();
    await user.type(screen.getByLabelText(en('reports.expAmountCol')), '.');
    await user.click(saveButton);
    expect(await screen.findByText(en('reports.expErrAmount'))).toBeVisible();
    expect(screen.getByLabelText(en('reports.expAmountCol'))).toHaveValue('.');
  });

  it('says so when the expense cannot be written, keeping the values', async () => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fakeCore({
      'expenses.save': () => {
        throw new Error('disk I/O error');
      },
    });
    renderScreen();
    await openFinance(user);
    await user.click(screen.getByRole('button', { name: en('reports.addExpense') }));
    await user.type(screen.getByLabelText(en('reports.expDescCol')), 'Rent of March');
    await user.type(screen.getByLabelText(en('reports.expAmountCol')), '250,000');
    await user.click(screen.getByRole('button', { name: en('common.save') }));
    expect(await screen.findByText(en('reports.expErrSave'))).toBeVisible();
    expect(screen.getByLabelText(en('reports.expDescCol'))).toHaveValue('Rent of March');
    expect(screen.getByLabelText(en('reports.expAmountCol'))).toHaveValue('250000');
    expect(console.error).toHaveBeenCalledWith('saveExpense failed:', expect.any(Error));
  });
});
