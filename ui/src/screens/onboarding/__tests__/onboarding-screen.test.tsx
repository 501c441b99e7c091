import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';

import { call } from '../../../bridge/rpc-client';
import { LocaleProvider } from '../../../i18n/locale-store';
import { OnboardingScreen } from '../onboarding-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));
vi.mocked(call).mockResolvedValue(null);

async function openManagerPin() {
  const user = userEvent.setup();
  render(
    <LocaleProvider initialLocale="en">
      <OnboardingScreen />
    </LocaleProvider>,
  );
  await user.click(screen.getByRole('button', { name: 'Create New Pharmacy Account' }));
  await user.type(screen.getByLabelText('Pharmacy / Business Name *'), 'Ahadi');
  await user.type(screen.getByLabelText('Email Address *'), 'a@b.c');
  await user.type(screen.getByLabelText('Password *'), 'secret1');
  await user.click(screen.getByRole('button', { name: 'Continue' }));
  return { user, pin: screen.getByLabelText('Manager PIN (4 Digits)') };
}

describe('the manager PIN field', () => {
  it.each([
    ['12 34', '1234'],
    ['12a34', '1234'],
    ['1-2-3-4-5', '1234'],
  ])('keeps the digits of a pasted %s', async (pasted, kept) => {
    const { user, pin } = await openManagerPin();
    await user.click(pin);
    await user.paste(pasted);
    expect(pin).toHaveValue(kept);
    expect(screen.getByRole('button', { name: 'Create Pharmacy & Launch POS' })).toBeEnabled();
  });
});
