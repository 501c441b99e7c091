import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { AuditEntry, ReceiptRecord } from '../../../bridge/core-types';
import { call } from '../../../bridge/rpc-client';
import { translate, type Locale } from '../../../i18n/dictionary';
import { LocaleProvider } from '../../../i18n/locale-store';
import { RecordsScreen } from '../records-screen';

vi.mock('../../../bridge/rpc-client', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../../bridge/rpc-client')>()),
  call: vi.fn(),
}));

const en = (key: string) => translate('en', key);

function receipt(fields: Partial<ReceiptRecord>): ReceiptRecord {
  return {
    id: 'r1',
    sale_id: 's1',
    receipt_number: 'RCP-M5X2A1',
    created_at: '2025-03-04T09:15:00.000Z',
    total: 1000,
    tax: 100,
    discount: 100,
    tender: 1500,
    change_due: 500,
    payment_method: 'mobile_money',
    operator_name: 'Amina',
    items: [
      { product_name: 'Paracetamol', quantity: 2, unit_price: 250 },
      { product_name: 'Amoxicillin', quantity: 1, unit_price: 500 },
    ],
    ...fields,
  };
}

const kAudit: AuditEntry[] = [
  {
    id: 'e1',
    action: 'stock_adjustment',
    entity_type: 'batch',
    created_at: '2025-03-04T10:00:00.000Z',
    synced: 0,
    actor: null,
    detail: { product_name: 'Paracetamol', old_quantity: 12, new_quantity: 20, amount: 8 },
  },
];

/** A core holding the given sales: it filters by receipt number and pages as asked. */
function fakeCore(sales: ReceiptRecord[]) {
  vi.mocked(call).mockImplementation(async (method: string, params?: unknown) => {
    if (method === 'records.audit') return kAudit;
    if (method === 'records.receipts') {
      const { search = '', offset = 0, limit = 100 } = params as { search?: string; offset?: number; limit?: number };
      const kept = sales.filter((sale) => sale.receipt_number.toLowerCase().includes(search.toLowerCase()));
      return { total: kept.length, entries: kept.slice(offset, offset + limit) };
    }
    return null;
  });
}

function renderScreen(locale: Locale = 'en') {
  render(
    <LocaleProvider initialLocale={locale}>
      <RecordsScreen />
    </LocaleProvider>,
  );
}

// jsdom lays nothing out: give the list a screenful of height so that rows come into view.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1024);
});

afterEach(() => {
  vi.mocked(call).mockReset();
  vi.restoreAllMocks();
});

describe('the records screen', () => {
  it('lists the sales and opens the receipt of one', { timeout: 20000 }, async () => {
    const user = userEvent.setup();
    fakeCore([receipt({}), receipt({ id: null, sale_id: 's2', receipt_number: 'N/A', payment_method: null, operator_name: null })]);
    renderScreen();
    expect(await screen.findByText('2 receipts')).toBeVisible();
    const rows = screen.getAllByRole('row').slice(1);
    expect(rows[0]).toHaveTextContent('RCP-M5X2A1');
    expect(rows[0]).toHaveTextContent('2 items');
    expect(rows[0]).toHaveTextContent('MOBILE MONEY');
    expect(rows[1]).toHaveTextContent('Unknown');
    expect(rows[1]).toHaveTextContent('N/A');

    await user.click(within(rows[0]).getByRole('button', { name: `${en('records.view')} RCP-M5X2A1` }));
    const dialog = screen.getByRole('dialog', { name: 'Receipt RCP-M5X2A1' });
    expect(dialog).toHaveTextContent('Paracetamol x2');
    expect(dialog).toHaveTextContent('-TZS 100');
    await user.click(within(dialog).getByRole('button', { name: en('common.close') }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('reads only the pages of the rows scrolled into view', { timeout: 20000 }, async () => {
    const sales = Array.from({ length: 250 }, (_, index) => receipt({ sale_id: `s${index}`, receipt_number: `RCP-${index}` }));
    fakeCore(sales);
    renderScreen();
    expect(await screen.findByText('RCP-0')).toBeVisible();
    expect(screen.getByText('250 receipts')).toBeVisible();
    const offsets = () =>
      vi
        .mocked(call)
        .mock.calls.filter(([method]) => method === 'records.receipts')
        .map(([, params]) => (params as { offset: number }).offset);
    expect(offsets()).toEqual([0]);

    const scroller = screen.getByRole('table').parentElement!;
    scroller.scrollTop = 240 * 52;
    fireEvent.scroll(scroller);
    expect(await screen.findByText('RCP-245')).toBeVisible();
    expect(offsets()).toEqual([0, 200]); // the second page was never in view
  });

  it('asks the core for the search, and shows the empty row when nothing is kept', async () => {
    const user = userEvent.setup();
    fakeCore([receipt({})]);
    renderScreen();
    await screen.findByText('1 receipts');
    await user.type(screen.getByRole('searchbox', { name: en('records.search') }), 'zzz');
    expect(await screen.findByText(en('records.noReceipts'))).toBeVisible();
    expect(call).toHaveBeenCalledWith('records.receipts', { search: 'zzz', date: '', offset: 0, limit: 100 });
  });

  it.each<Locale>(['en', 'sw'])('keeps the search when switching to the audit tab, in %s', async (locale) => {
    const user = userEvent.setup();
    const t = (key: string) => translate(locale, key);
    fakeCore([receipt({})]);
    renderScreen(locale);
    await screen.findByText('1 receipts');
    await user.type(screen.getByRole('searchbox'), 'amoxi');
    await user.click(screen.getByRole('tab', { name: t('records.tabAudit') }));
    expect(await screen.findByText(t('records.auditEmpty'))).toBeVisible();
    await user.clear(screen.getByRole('searchbox', { name: t('records.auditSearch') }));
    const card = (await screen.findByText(t('records.auditActionStock'))).closest('li')!;
    expect(card).toHaveTextContent(`${t('records.auditChange')}: 12 → 20 (+8)`);
    expect(card).toHaveTextContent(`${t('records.auditActor')}: Unknown`);
    expect(card).toHaveTextContent(t('records.pending'));
    expect(within(card).getByText(t('records.auditNoReason'))).toBeVisible();
  });
});
