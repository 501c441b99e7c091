import { render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { BranchSummary, DashboardFigures } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { translate, type Locale } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { DashboardScreen } from '../dashboard-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

function figures(fields: Partial<DashboardFigures>): DashboardFigures {
  return {
    branchId: 'b1',
    centreName: 'Kariakoo',
    todayRevenue: 1500,
    todaySales: 2,
    pendingSync: 0,
    lowStock: 0,
    chartData: [],
    lowStockLimit: 10,
    expiryHorizonDays: 30,
    ...fields,
  };
}

/** A core whose figures change after the sync cycle; expiring batches are counted only on opening. */
function fakeCore(summary: BranchSummary, syncOk = true) {
  vi.mocked(call).mockImplementation(async (method: string, params?: unknown) => {
    switch (method) {
      case 'dashboard.figures': {
        const opening = (params as { withExpiring?: boolean }).withExpiring;
        const synced = vi.mocked(call).mock.calls.some(([name]) => name === 'sync.run');
        return figures({ todaySales: synced ? 3 : 2, pendingSync: synced ? 0 : 2, ...(opening ? { expiringSoon: 4 } : {}) });
      }
      case 'dashboard.branchSummary':
        return summary;
      case 'sync.current':
        return { lastSyncAt: null, isSyncing: false, pending: 0 };
      case 'sync.run':
        return { ok: syncOk };
      default:
        return null;
    }
  });
}

function renderScreen(locale: Locale = 'en') {
  render(
    <MemoryRouter>
      <LocaleProvider initialLocale={locale}>
        <DashboardScreen />
      </LocaleProvider>
    </MemoryRouter>,
  );
}

const card = (name: string) => screen.getByRole('region', { name });

afterEach(() => vi.mocked(call).mockReset());

describe('the dashboard', () => {
  it('reads the figures, then the branch summary, then syncs and reads the figures again', async () => {
    fakeCore({ branchId: 'b1', branchName: 'Sinza', branchCount: 3, error: null });
    renderScreen();
    const t = (key: string) => translate('en', key);
    await waitFor(() => expect(card(t('dashboard.todayRevenue'))).toHaveTextContent('3 sales'));
    const order = vi.mocked(call).mock.calls.map(([method]) => method).filter((method) => method !== 'sync.current');
    expect(order).toEqual(['dashboard.figures', 'dashboard.branchSummary', 'sync.run', 'dashboard.figures']);
    expect(card(t('dashboard.accountBranches'))).toHaveTextContent('3');
    expect(card(t('dashboard.accountBranches'))).toHaveTextContent(`${t('dashboard.thisPos')}: Sinza`);
    expect(card(t('dashboard.expiringSoon'))).toHaveTextContent('4'); // kept from the opening
    expect(within(card(t('dashboard.expiringSoon'))).getByText('4')).toHaveClass('dashboard-card-alert');
    expect(within(card(t('dashboard.pendingSync'))).getByText('0')).not.toHaveClass('dashboard-card-alert');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each<Locale>(['en', 'sw'])('shows why the branch is the local one, in %s', async (locale) => {
    fakeCore({ branchId: 'b1', branchName: 'Kariakoo', branchCount: 1, error: 'Offline — showing local branch data.' }, false);
    renderScreen(locale);
    const t = (key: string) => translate(locale, key);
    expect(await screen.findByText(`Offline — showing local branch data. ${t('dashboard.dataWarningSuffix')}`)).toBeVisible();
    expect(card(t('dashboard.accountBranches'))).toHaveTextContent(`${t('dashboard.thisPos')}: Kariakoo`);
    expect(card(t('dashboard.lowStock'))).toHaveTextContent(`< 10 ${t('dashboard.unitsBelow')}`);
    await waitFor(() => expect(call).toHaveBeenCalledWith('sync.run'));
    // A failed cycle leaves the figures as they were.
    expect(card(t('dashboard.todayRevenue'))).toHaveTextContent(`2 ${t('dashboard.salesCount')}`);
    expect(screen.getByRole('link', { name: t('dashboard.openPos') })).toHaveAttribute('href', '/pos');
  });
});
