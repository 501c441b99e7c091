import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { Shift } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { translate, type Locale } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { ShiftsScreen } from '../shifts-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const en = (key: string) => translate('en', key);

function shift(fields: Partial<Shift>): Shift {
  return {
    id: 'sh1',
    branch_id: 'b1',
    operator_id: 'o1',
    opened_at: '2025-01-15T08:00:00.000Z',
    closed_at: null,
    expected_cash: 0,
    counted_cash: null,
    synced: 0,
    operator_name: 'Amina',
    ...fields,
  };
}

/** A core with one branch: `active` and `history` as given, opening and closing change them. */
function fakeCore(state: { active: Shift | null; history: Shift[] }) {
  vi.mocked(call).mockImplementation(async (method: string, params?: unknown) => {
    switch (method) {
      case 'shifts.active':
        return state.active;
      case 'shifts.history':
        return state.history;
      case 'shifts.open':
        state.active = shift({ expected_cash: 0 });
        return state.active;
      case 'shifts.close': {
        const closed = shift({ ...state.active, closed_at: '2025-01-15T10:05:00.000Z', counted_cash: Number((params as { countedCash: string }).countedCash) || 0 });
        state.active = null;
        state.history = [closed, ...state.history];
        return closed;
      }
      default:
        return null;
    }
  });
}

function renderScreen(locale: Locale = 'en') {
  render(
    <LocaleProvider initialLocale={locale}>
      <ShiftsScreen />
    </LocaleProvider>,
  );
}

afterEach(() => vi.mocked(call).mockReset());

describe('the shifts screen', () => {
  it.each<Locale>(['en', 'sw'])('offers to open a shift when none is active, in %s', async (locale) => {
    fakeCore({ active: null, history: [] });
    renderScreen(locale);
    const t = (key: string) => translate(locale, key);
    expect(await screen.findByRole('heading', { name: t('shifts.noActiveShift') })).toBeVisible();
    expect(screen.getByText(t('shifts.noActiveHint'))).toBeVisible();
    expect(screen.getByText(t('shifts.noHistory'))).toBeVisible();
    expect(screen.getByRole('button', { name: t('shifts.openShift') })).toBeVisible();
  });

  it('opens a shift, then closes it with the counted cash and shows it in the history', async () => {
    const user = userEvent.setup();
    fakeCore({ active: null, history: [] });
    renderScreen();
    await user.click(await screen.findByRole('button', { name: en('shifts.openShift') }));
    expect(await screen.findByRole('heading', { name: en('shifts.activeShift') })).toBeVisible();
    expect(call).toHaveBeenCalledWith('shifts.open');

    await user.click(screen.getByRole('button', { name: en('shifts.closeShift') }));
    await user.type(screen.getByLabelText(en('shifts.countedCash')), '150.5');
    await user.click(screen.getByRole('button', { name: en('shifts.confirmClose') }));
    expect(call).toHaveBeenCalledWith('shifts.close', { countedCash: '150.5' });
    const entry = (await screen.findByText('2h 5m')).closest('li')!;
    expect(entry).toHaveTextContent('150.50');
    expect(within(entry).getByText(`${en('shifts.difference')}: +150.50`)).toHaveClass('shifts-gain');
    expect(screen.getByRole('heading', { name: en('shifts.noActiveShift') })).toBeVisible();
  });

  it('shows the difference against the expected cash while counting, coloured by its sign', async () => {
    const user = userEvent.setup();
    fakeCore({ active: shift({ expected_cash: 1250.5 }), history: [] });
    renderScreen();
    expect(await screen.findByText('1250.50')).toBeVisible();
    await user.click(screen.getByRole('button', { name: en('shifts.closeShift') }));
    expect(screen.queryByText(new RegExp(en('shifts.difference')))).toBeNull();
    const field = screen.getByLabelText(en('shifts.countedCash'));
    await user.type(field, '1200');
    expect(screen.getByText(`${en('shifts.difference')}: -50.50`)).toHaveClass('shifts-loss');
    await user.clear(field);
    await user.type(field, '1300');
    expect(screen.getByText(`${en('shifts.difference')}: 49.50`)).toHaveClass('shifts-gain');

    await user.click(screen.getByRole('button', { name: en('common.cancel') }));
    expect(screen.queryByLabelText(en('shifts.countedCash'))).toBeNull();
    await user.click(screen.getByRole('button', { name: en('shifts.closeShift') }));
    expect(screen.getByLabelText(en('shifts.countedCash'))).toHaveValue(null);
  });

  it('lists closed shifts with operator, expected, counted and the difference', async () => {
    fakeCore({
      active: null,
      history: [
        shift({ id: 'a', closed_at: '2025-01-15T08:59:00.000Z', expected_cash: 0, counted_cash: 0, operator_name: 'Unknown' }),
        shift({ id: 'b', closed_at: '2025-01-15T09:30:00.000Z', expected_cash: 500, counted_cash: 480 }),
        shift({ id: 'c', closed_at: '2025-01-15T09:00:00.000Z', expected_cash: 20, counted_cash: null }),
      ],
    });
    renderScreen();
    const [first, second, third] = await screen.findAllByRole('listitem');
    expect(first).toHaveTextContent('59m');
    expect(first).toHaveTextContent('Unknown');
    expect(within(first).getByText(`${en('shifts.difference')}: +0.00`)).toHaveClass('shifts-gain');
    expect(within(second).getByText(`${en('shifts.difference')}: -20.00`)).toHaveClass('shifts-loss');
    expect(third).toHaveTextContent('—');
    expect(within(third).queryByText(new RegExp(en('shifts.difference')))).toBeNull();
    await waitFor(() => expect(second).toHaveTextContent('1h 30m'));
  });
});
