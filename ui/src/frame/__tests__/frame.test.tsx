import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, MemoryRouter, RouterProvider } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { coreEvents } from '../../bridge/event-stream';
import { call } from '../../bridge/rpc-client';
import { dictionary } from '../../i18n/dictionary';
import { LocaleProvider } from '../../i18n/locale-store';
import { kAdminEntries, kOperatorEntries } from '../nav-entries';
import { appRoutes } from '../routes';
import { Sidebar } from '../sidebar';

vi.mock('../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../bridge/rpc-client')>()),
  call: vi.fn(),
}));
const callMock = vi.mocked(call);

function setWindowWidth(width: number) {
  window.innerWidth = width;
}

function renderApp(path: string) {
  const router = createMemoryRouter(appRoutes, { initialEntries: [path] });
  render(
    <LocaleProvider initialLocale="en">
      <RouterProvider router={router} />
    </LocaleProvider>,
  );
  return router;
}

beforeEach(() => {
  callMock.mockReset();
  callMock.mockResolvedValue(null);
  sessionStorage.clear();
  setWindowWidth(1200);
});

afterEach(() => {
  coreEvents.stop();
});

describe('sidebar', () => {
  it('names every entry from the dictionary', () => {
    for (const { labelKey } of [...kOperatorEntries, ...kAdminEntries]) {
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

  it('shows the administrator group and the operator only with a session', () => {
    renderApp('/');
    expect(screen.getByRole('link', { name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.queryByRole('link', { name: 'Reports' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Sign Out' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Lock POS' })).toBeNull();
  });
});

describe('frame', () => {
  it('draws the screen of the route inside the frame, and /login without it', () => {
    const router = renderApp('/reports');
    expect(screen.getByRole('heading', { name: 'Reports' })).toBeInTheDocument();
    expect(screen.getByRole('navigation')).toBeInTheDocument();

    act(() => void router.navigate('/login'));
    expect(screen.getByRole('heading', { name: 'Sign-in' })).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('switches every text of the frame at once with the language button', async () => {
    const user = userEvent.setup();
    renderApp('/pos');

    await user.click(screen.getByRole('button', { name: 'Switch to Kiswahili' }));

    expect(screen.getByRole('link', { name: 'Mauzo (POS)' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('heading', { name: 'Mauzo (POS)' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Badilisha kwenda Kiingereza' })).toBeInTheDocument();
    expect(callMock).toHaveBeenCalledWith('locale.set', { locale: 'sw' });
  });

  it('follows a locale change announced by the core', async () => {
    const polls = [
      { events: [], last: 3, missed: false },
      { events: [{ seq: 4, type: 'locale', payload: { locale: 'sw' } }], last: 4, missed: false },
    ];
    callMock.mockImplementation(async (method) => {
      if (method !== 'events.next') return null;
      return polls.shift() ?? new Promise(() => {});
    });
    renderApp('/');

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
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(router.state.location.pathname).toBe('/shifts');

    await user.click(screen.getByRole('button', { name: 'Toggle navigation' }));
    await user.click(screen.getByTestId('drawer-backdrop'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('development session switch', () => {
  it('shows the administrator group, the operator and the lock button; locking goes to /login', async () => {
    sessionStorage.setItem('marovi-dev-frame', '1');
    const user = userEvent.setup();
    const router = renderApp('/');

    expect(screen.getByRole('link', { name: 'Orders' })).toBeInTheDocument();
    expect(screen.getByText('Admin')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Lock POS' }));

    expect(router.state.location.pathname).toBe('/login');
    expect(sessionStorage.getItem('marovi-dev-frame')).toBeNull();
  });
});
