import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import type { AppNotification, SessionState } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { SessionProvider, kSignedOut } from '../../../frame/session';
import { translate } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { AlertsScreen } from '../alerts-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const en = (key: string) => translate('en', key);
const kOperator: SessionState = {
  ...kSignedOut,
  isAuthenticated: true,
  currentOperator: { id: 'o1', branch_id: 'b1', name: 'Juma', role: 'operator', created_at: null },
};

function notification(id: string, kind: string | null, read = 0): AppNotification {
  return { id, kind, title: `Title ${id}`, body: `Body ${id}`, route: null, action: null, admin_only: 0, read, created_at: '2025-01-15T10:30:00.000Z' };
}

function open(listed: AppNotification[], session: SessionState = kOperator) {
  vi.mocked(call).mockImplementation(async (method: string) => (method === 'notifications.list' ? listed : true) as never);
  render(
    <LocaleProvider initialLocale="en">
      <SessionProvider initial={session}>
        <AlertsScreen />
      </SessionProvider>
    </LocaleProvider>,
  );
}

const rowOf = async (title: string) => (await screen.findByText(title)).closest('button')!;

beforeEach(() => vi.mocked(call).mockReset());

describe('the alerts screen', () => {
  it('shows an icon by kind, and marks an unread row read once', async () => {
    open([notification('n1', 'order'), notification('n2', 'payment', 1), notification('n3', 'news'), notification('n4', null)]);
    expect(await screen.findByRole('heading', { name: en('alerts.fromPharmacy') })).toBeInTheDocument();
    const icons = await Promise.all(['n1', 'n2', 'n3', 'n4'].map(async (id) => within(await rowOf(`Title ${id}`)).getByText(/^[a-z_]+$/)));
    expect(icons.map((icon) => icon.textContent)).toEqual(['receipt', 'payments', 'campaign', 'campaign']);

    const unread = await rowOf('Title n1');
    expect(unread).toHaveClass('alert-unread');
    await userEvent.click(unread);
    await userEvent.click(unread);
    await userEvent.click(await rowOf('Title n2'));
    expect(unread).toHaveClass('alert-read');
    const marks = vi.mocked(call).mock.calls.filter(([method]) => method === 'notifications.markRead');
    expect(marks).toEqual([['notifications.markRead', { id: 'n1' }]]);
  });

  it('shows the empty state when nothing is visible', async () => {
    open([]);
    expect(await screen.findByText(en('alerts.noAlerts'))).toBeInTheDocument();
    expect(screen.getByText(en('alerts.allCaughtUp'))).toBeInTheDocument();
    expect(screen.getByText('notifications_off')).toBeInTheDocument();
  });

  it('shows nothing to nobody signed in', async () => {
    open([notification('n1', 'order')], kSignedOut);
    await waitFor(() => expect(call).toHaveBeenCalled());
    expect(screen.queryByText('Title n1')).toBeNull();
    expect(screen.queryByRole('heading')).toBeNull();
  });
});
