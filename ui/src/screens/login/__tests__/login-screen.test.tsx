import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { call } from '../../../bridge/rpc-client';
import { kSignedOut, SessionProvider } from '../../../frame/session';
import { LocaleProvider } from '../../../i18n/locale-store';
import type { Locale } from '../../../i18n/dictionary';
import { LoginScreen } from '../login-screen';
import { noProfilesText } from '../no-profiles-text';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));
const callMock = vi.mocked(call);

const kOperators = [
  { id: 'o1', branch_id: 'b1', name: 'Baraka', role: 'operator', created_at: null },
  { id: 'o2', branch_id: 'b1', name: 'Cashier X', role: 'cashier', created_at: null },
];

const kReady = { ready: true, branchId: 'b1', hasOperators: true };

function renderLogin(readiness: object = kReady, operators = kOperators, locale: Locale = 'en') {
  callMock.mockImplementation(async (method: string, params?: object) => {
    if (method === 'app.readiness') return readiness;
    if (method === 'operators.list') return operators;
    if (method === 'session.signIn') {
      const { pin } = params as { pin: string };
      return pin === '1234' ? { ...kSignedOut, isAuthenticated: true, currentOperator: kOperators[0] } : null;
    }
    return null;
  });
  const router = createMemoryRouter(
    [
      { path: '/login', element: <LoginScreen /> },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/login'] },
  );
  render(
    <LocaleProvider initialLocale={locale}>
      <SessionProvider initial={kSignedOut}>
        <RouterProvider router={router} />
      </SessionProvider>
    </LocaleProvider>,
  );
  return router;
}

beforeEach(() => callMock.mockReset());

describe('no profiles text', () => {
  it.each([
    ['No registered profiles on this branch.', 'admin', 'No registered Admin on this branch.'],
    ['No registered profiles on this branch.', 'operator', 'No registered Operator on this branch.'],
    ['Hakuna wasifu uliosajiliwa kwenye tawi hili.', 'admin', 'Hakuna wasifu uliosajiliwa kwenye tawi hili.'],
  ] as const)('%s on the %s tab', (text, tab, expected) => {
    expect(noProfilesText(text, tab)).toBe(expected);
  });
});

describe('login screen', () => {
  it.each([
    [{ ready: false, branchId: 'b1', hasOperators: true }, kOperators],
    [{ ready: false, branchId: null, hasOperators: false }, kOperators],
    [kReady, []],
  ])('sends a device that is not set up to onboarding (%j)', async (readiness, operators) => {
    const router = renderLogin(readiness, operators);
    await waitFor(() => expect(router.state.location.pathname).toBe('/onboarding'));
  });

  it('refuses a wrong PIN, keeps it, and signs an operator in to /pos', async () => {
    const user = userEvent.setup();
    const router = renderLogin(kReady);
    const list = await screen.findByLabelText('Operator Account');
    expect(screen.queryByRole('option', { name: 'Cashier X' })).toBeNull();
    const submit = screen.getByRole('button', { name: 'Sign in as Operator' });
    expect(submit).toBeDisabled();

    await user.selectOptions(list, 'Baraka');
    const pin = screen.getByLabelText('Enter PIN');
    expect(pin).toHaveFocus();
    await user.type(pin, '123456789');
    expect(pin).toHaveValue('12345678');
    await user.click(submit);
    expect(await screen.findByText('Incorrect PIN')).toBeInTheDocument();
    expect(pin).toHaveValue('12345678');

    await user.clear(pin);
    await user.type(pin, '1234{Enter}');
    await waitFor(() => expect(router.state.location.pathname).toBe('/pos'));
  });

  it('shows the admin tab without administrators, and switching tabs clears the form', async () => {
    const user = userEvent.setup();
    renderLogin(kReady);
    await user.selectOptions(await screen.findByLabelText('Operator Account'), 'Baraka');
    await user.type(screen.getByLabelText('Enter PIN'), '0000{Enter}');
    await screen.findByText('Incorrect PIN');

    await user.click(screen.getByRole('button', { name: 'Admin' }));
    expect(screen.getByText('No registered Admin on this branch.')).toBeInTheDocument();
    expect(screen.getByText('Manage operators in the web dashboard or switch role above.')).toBeInTheDocument();
    expect(screen.queryByText('Incorrect PIN')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Operator' }));
    expect(screen.getByLabelText('Operator Account')).toHaveValue('');
    expect(screen.queryByLabelText('Enter PIN')).toBeNull();
  });
});
