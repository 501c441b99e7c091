import { render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { call } from '../../../bridge/rpc-client';
import type { Locale } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { UsersScreen } from '../users-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const kCreatedAt = '2024-03-12T10:00:00Z';

describe('the users screen', () => {
  it.each<Locale>(['en', 'sw'])('writes the created date in the regional form with the language %s', async (locale) => {
    vi.mocked(call).mockImplementation(async (method: string) => {
      if (method === 'settings.get') return 'b1';
      if (method === 'operators.list') {
        return [
          { id: 'o1', branch_id: 'b1', name: 'Amina', role: 'admin', created_at: kCreatedAt },
          { id: 'o2', branch_id: 'b1', name: 'Baraka', role: 'operator', created_at: null },
        ];
      }
      return null;
    });
    render(
      <LocaleProvider initialLocale={locale}>
        <UsersScreen />
      </LocaleProvider>,
    );
    const amina = (await screen.findByText('Amina')).closest('tr')!;
    expect(amina).toHaveTextContent(new Date(kCreatedAt).toLocaleDateString(undefined));
    expect(screen.getByText('Baraka').closest('tr')).toHaveTextContent('-');
  });
});
