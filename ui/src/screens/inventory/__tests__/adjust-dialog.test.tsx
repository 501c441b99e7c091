import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';

import type { Batch } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { LocaleProvider } from '../../../i18n/locale-store';
import { AdjustDialog } from '../adjust-dialog';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const kBatch: Batch = {
  id: '0123456789abcdef',
  branch_id: 'b1',
  product_id: 'p1',
  batch_number: null,
  quantity: 12,
  cost_price: 100,
  sale_price: 150,
  expiry_date: null,
  sync_version: 1,
  updated_at: null,
};

/** The core's rule as the dialog asks it: "set" to the same count, or 0 to add, has no result. */
function answerPreview() {
  vi.mocked(call).mockImplementation(async (_method: string, params?: unknown) => {
    const { current, mode, amount } = params as { current: number; mode: string; amount: number };
    if (mode === 'set') return amount === current ? null : amount;
    if (amount <= 0) return null;
    return mode === 'add' ? current + amount : Math.max(current - amount, 0);
  });
}

describe('the adjustment dialog', () => {
  it('confirms only a valid entry, and hands over the mode, amount and trimmed reason', async () => {
    answerPreview();
    const onConfirm = vi.fn();
    render(
      <LocaleProvider initialLocale="en">
        <AdjustDialog batch={kBatch} onCancel={() => {}} onConfirm={onConfirm} />
      </LocaleProvider>,
    );
    const confirm = screen.getByRole('button', { name: 'Save Adjustment' });
    const amount = screen.getByLabelText('Amount *');
    expect(amount).toHaveFocus();
    expect(screen.getByText('01234567')).toBeInTheDocument();
    expect(confirm).toBeDisabled();

    await userEvent.type(amount, '-2.5');
    expect(amount).toHaveValue('25'); // no sign, no fraction
    await userEvent.click(screen.getByRole('button', { name: 'Set exact count' }));
    const count = screen.getByLabelText('New quantity *');
    expect(count).toHaveValue('');
    expect(count).toHaveAttribute('placeholder', '12');
    await userEvent.type(count, '12');
    expect(confirm).toBeDisabled();
    await userEvent.clear(count);
    await userEvent.type(count, '0');
    expect(await screen.findByText('New total: 0')).toBeInTheDocument();
    expect(confirm).toBeEnabled();

    const damaged = screen.getByRole('button', { name: 'Damaged goods' });
    await userEvent.click(damaged);
    expect(damaged).toHaveAttribute('aria-pressed', 'true');
    await userEvent.type(screen.getByLabelText('Reason'), ' box  ');
    expect(damaged).toHaveAttribute('aria-pressed', 'false');
    await userEvent.click(confirm);
    expect(onConfirm).toHaveBeenCalledWith({ mode: 'set', amount: 0, reason: 'Damaged goods box' });
  }, 30_000);
});
