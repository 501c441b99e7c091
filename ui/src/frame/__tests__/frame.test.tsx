import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, MemoryRouter, RouterProvider } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { coreEvents } from '../../bridge/event-stream';
import { call } from '../../bridge/rpc-client';
import { dictionary } from '../../i18n/dictionary';
import { LocaleProvider } from '../../i18n/locale-store';
import { appRoutes } from '../routes';
import { kScreens } from '../screen-table';
import { kSignedOut, SessionProvider } from '../session';
import type { SessionState } from '../../bridge/core-types';
import { Sidebar } from '../sidebar';

vi.mock('../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../bridge/rpc-client')>()),
  call: vi.fn(),
}));
const callMock = vi.mocked(call);

function setWindowWidth(width: number) {
  window.innerWidth = width;
}

const kAdmin: SessionState = {
  currentOperator: { id: 'a1', branch_id: 'b1', name: 'Amina', role: 'admin', created_at: null },
  isAuthenticated: true,
  isLoading: false,
  isAdmin: true,
  permissions: {},
};
const kOperator: SessionState = {
  ...kAdmin,
  currentOperator: { id: 'o1', branch_id: 'b1', name: 'Baraka', role: 'operator', created_at: null },
  isAdmin: false,
};

/** A core whose session is `session` until a lock or sign-out; a linked device with operators. */
type Overrides = Record<string, () => unknown>;

function fakeCore(initial: SessionState, overrides: Overrides = {}) {
  let session = initial;
  callMock.mockImplementation(async (method: string) => {
    if (overrides[method]) return overrides[method]();
    switch (method) {
      case 'session.check':
      case 'session.get':
        return session;
      case 'session.lock':
      case 'session.signOut':
        session = kSignedOut;
        return session;
      case 'app.readiness':
        return { ready: true, branchId: 'b1', hasOperators: true };
      case 'operators.list':
        return [kAdmin.currentOperator, kOperator.currentOperator];
      case 'events.next':
        return new Promise(() => {});
      case 'shifts.history':
        return [];
      default:
        return null;
    }
  });
}

function renderApp(path: string, session: SessionState = kAdmin, overrides: Overrides = {}) {
  fakeCore(session, overrides);
  const router = createMemoryRouter(appRoutes, { initialEntries: [path] });
  render(
    <LocaleProvider initialLocale="en">
      <SessionProvider initial={session}>
        <RouterProvider router={router} />
      </SessionProvider>
    </LocaleProvider>,
  );
  return router;
}

beforeEach(() => {
  callMock.mockReset();
  callMock.mockResolvedValue(null);
  setWindowWidth(1200);
});

afterEach(() => {
  coreEvents.stop();
});

describe('sidebar', () => {
  it('names every entry from the dictionary', () => {
    for (const { labelKey } of kScreens) {
      expect(dictionary.en[labelKey], labelKey).toBeDefined();
    }
  });

  it.each([
    ['/', 'Dashboard'],
    ['/inventory', 'Inventory'],
    ['/inventory/batch/7', 'Inventory'],
    ['/settings', 'Settings'],
    ['/orders', 'Orders'],
    ['/login', null],
  ])('on %s highlights %s only', (path, expected) => {
    render(
      <LocaleProvider initialLocale="en">
        <MemoryRouter initialEntries={[path]}>
          <Sidebar isAdmin operator={null} onSignOut={() => {}} />
        </MemoryRouter>
      </LocaleProvider>,
    );
    const current = screen.queryAllByRole('link', { current: 'page' });
    expect(current).toHaveLength(expected ? 1 : 0);
    if (expected) expect(current[0]).toHaveAccessibleName(expected);
  });

  it('shows the administrator group and the footer from the session', () => {
    renderApp('/', kOperator);
    expect(screen.getByRole('link', { name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.queryByRole('link', { name: 'Reports' })).toBeNull();
    expect(screen.getByText('Baraka')).toBeInTheDocument();
    expect(screen.getByText('Operator')).toBeInTheDocument();
  });

  it('shows every administrator entry to an administrator', () => {
    renderApp('/', kAdmin);
    for (const name of ['Reports', 'Users', 'Records', 'Marketplace', 'Orders']) {
      expect(screen.getByRole('link', { name })).toBeInTheDocument();
    }
    expect(screen.getByText('Admin')).toBeInTheDocument();
  });
});

describe('frame', () => {
  it('draws the screen of the route inside the frame', async () => {
    renderApp('/shifts');
    expect(await screen.findByRole('heading', { name: 'Shifts' })).toBeInTheDocument();
    expect(screen.getByRole('navigation')).toBeInTheDocument();
  });

  it('switches every text of the frame at once with the language button', async () => {
    const user = userEvent.setup();
    renderApp('/pos');

    await user.click(screen.getByRole('button', { name: 'Switch to Kiswahili' }));

    expect(screen.getByRole('link', { name: 'Mauzo (POS)' })).toHaveAttribute('aria-current', 'page');
    expect(await screen.findByRole('heading', { name: 'Malipo' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Badilisha kwenda Kiingereza' })).toBeInTheDocument();
    expect(callMock).toHaveBeenCalledWith('locale.set', { locale: 'sw' });
  });

  it('follows a locale change announced by the core', async () => {
    const polls = [
      { events: [], last: 3, missed: false },
      { events: [{ seq: 4, type: 'locale', payload: { locale: 'sw' } }], last: 4, missed: false },
    ];
    renderApp('/', kAdmin, { 'events.next': () => polls.shift() ?? new Promise(() => {}) });

    await act(() => coreEvents.start());

    expect(await screen.findByRole('link', { name: 'Dashibodi' })).toBeInTheDocument();
  });
});

describe('drawer under 1024 px', () => {
  beforeEach(() => setWindowWidth(800));

  it('opens from the menu button and closes on Escape', async () => {
    const user = userEvent.setup();
    renderApp('/');
    expect(screen.queryByRole('navigation')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Toggle navigation' }));
    const drawer = screen.getByRole('dialog');
    expect(within(drawer).getByRole('link', { name: 'Inventory' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Toggle navigation' })).toHaveAttribute('aria-expanded', 'true');

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('closes when an entry is chosen or the backdrop is clicked', async () => {
    const user = userEvent.setup();
    const router = renderApp('/');

    await user.click(screen.getByRole('button', { name: 'Toggle navigation' }));
    await user.click(within(screen.getByRole('dialog')).getByRole('link', { name: 'Shifts' }));
    expect(await screen.findByRole('heading', { name: 'Shifts' })).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(router.state.location.pathname).toBe('/shifts');

    await user.click(screen.getByRole('button', { name: 'Toggle navigation' }));
    await user.click(screen.getByTestId('drawer-backdrop'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('guards', () => {
  it('sends nobody signed in to /login, replacing the history entry', async () => {
    const router = renderApp('/pos', kSignedOut);
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it.each([['/reports'], ['/users'], ['/records'], ['/orders']])('sends an operator from %s to /', async (path) => {
    const router = renderApp(path, kOperator);
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('opens /marketplace for an operator although the sidebar does not offer it', async () => {
    renderApp('/marketplace', kOperator);
    expect(await screen.findByRole('heading', { name: 'Supplier Marketplace' })).toBeInTheDocument();
  });

  it('applies a role changed in the table when an administrator screen is entered', async () => {
    const router = renderApp('/', kAdmin);
    fakeCore(kOperator); // demoted meanwhile
    act(() => void router.navigate('/users'));
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
    await waitFor(() => expect(screen.queryByRole('link', { name: 'Users' })).toBeNull());
  });

  it('sends a signed-in operator from /login to /', async () => {
    const router = renderApp('/login', kOperator);
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
  });

  it('locks without ending the cloud session', async () => {
    const user = userEvent.setup();
    const router = renderApp('/', kAdmin);
    await user.click(screen.getByRole('button', { name: 'Lock POS' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
    expect(callMock).toHaveBeenCalledWith('session.lock');
    expect(callMock).not.toHaveBeenCalledWith('session.signOut');
  });

  it('signs out from the sidebar footer', async () => {
    const user = userEvent.setup();
    const router = renderApp('/', kAdmin);
    await user.click(screen.getByRole('button', { name: 'Sign Out' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
    expect(callMock).toHaveBeenCalledWith('session.signOut');
  });
});

describe('onboarding route', () => {
  it('sends a ready device to /login', async () => {
    const router = renderApp('/onboarding', kSignedOut);
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
  });

  it('opens the onboarding screen when relinking', async () => {
    renderApp('/onboarding?relink=1', kAdmin);
    expect(await screen.findByRole('heading', { name: 'Welcome to Marovi POS' })).toBeInTheDocument();
  });

  it('opens the onboarding screen on a device without a pharmacy, and logs a failed check', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    renderApp('/onboarding', kSignedOut, {
      'app.readiness': () => {
        throw new Error('disk gone');
      },
    });
    expect(await screen.findByRole('heading', { name: 'Welcome to Marovi POS' })).toBeInTheDocument();
    expect(logged).toHaveBeenCalledWith('OnboardingRoute check failed:', expect.any(Error));
    logged.mockRestore();
  });
});
