// Reports: the five tabs drawn for a sale made today, the CSV export as the browser downloads it,
// an expense added and deleted moving the net figure, a period without sales, both languages;
// and an operator who is not an administrator kept away from the screen.
import fs from 'node:fs';
import { randomUUID } from 'node:crypto';

import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { linkDevice, pathOf, rpc, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { text, type Lang } from '../harness/texts';

const t = (key: string) => text('en', key);
const kTabs = ['Sales', 'Finance', 'Inventory', 'Products', 'Expiry'] as const;

function utcDate(offsetDays: number): string {
  return new Date(Date.now() + offsetDays * 86_400_000).toISOString().slice(0, 10);
}

async function openTab(page: Page, name: (typeof kTabs)[number]): Promise<void> {
  await page.getByRole('tab', { name }).click();
  await expect(page.getByRole('tab', { name })).toHaveAttribute('aria-selected', 'true');
}

function card(page: Page, caption: string | RegExp) {
  return page.locator('.report-card').filter({ hasText: caption });
}

async function shootEveryTab(page: Page, shot: (name: string) => Promise<void>, lang: Lang): Promise<void> {
  for (const name of kTabs) {
    await openTab(page, name);
    await shot(`reports-${name.toLowerCase()}-${lang}`);
  }
}

test('draws every tab, exports the CSV and moves the net figure with an expense', async ({ page, shot }) => {
  const email = uniqueEmail('reports');
  await seedAccount(email, 'Baraka Pharmacy', [{ name: 'Baraka Kariakoo' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);

  const tag = randomUUID().slice(0, 6);
  const tonic = `Tonic "Extra" ${tag}`;
  const [tonicBatch] = await addStock(page, [
    { genericName: tonic, brandName: 'Vita', barcode: uniqueBarcode(), salePrice: 125_000, quantity: 40 },
    { genericName: `Drops ${tag}`, barcode: uniqueBarcode(), salePrice: 800, quantity: 3, expiryDate: utcDate(2) },
  ]);
  // 10 x 125,000 and the default tax of 10 per cent: 1,375,000, paid by mobile money.
  await rpc(page, 'sale.complete', { lines: [{ batchId: tonicBatch, quantity: 10 }], paymentMethod: 'mobile_money' });

  await page.getByRole('link', { name: t('nav.reports') }).click();
  await expect(page.getByRole('heading', { name: t('reports.title') })).toBeVisible();
  await expect(card(page, t('reports.totalRevenue'))).toContainText('TZS 1,375,000');
  await expect(card(page, t('reports.transactions'))).toContainText('1');
  await expect(page.getByText('MOBILE MONEY 100%')).toBeVisible();
  await expect(page.getByText('Main Pharmacy: Baraka Kariakoo')).toBeVisible();

  await openTab(page, 'Finance');
  await expect(card(page, /^Net Profit · 100\.0% margin/)).toContainText('TZS 1,375,000');
  await page.getByRole('button', { name: t('reports.addExpense') }).click();
  await page.getByLabel(t('reports.expDescCol')).fill('Generator fuel');
  await page.getByLabel(t('reports.expAmountCol')).pressSequentially('1,000');
  await expect(page.getByLabel(t('reports.expAmountCol'))).toHaveValue('1000');
  await page.getByRole('button', { name: t('common.save') }).click();
  await expect(page.getByText(t('reports.expSaved'))).toBeVisible();
  const row = page.getByRole('row').filter({ hasText: 'Generator fuel' });
  await expect(row).toContainText('TZS 1,000');
  await expect(card(page, /^Net Profit · 99\.9% margin/)).toContainText('TZS 1,374,000');
  await expect(card(page, t('reports.expenditure'))).toContainText('TZS 1,000');

  // The CSV as the browser saves it.
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export CSV' }).click()]);
  expect(download.suggestedFilename()).toBe(`branch-report-${utcDate(-30)}-${utcDate(0)}.csv`);
  const csv = fs.readFileSync(await download.path(), 'utf8');
  const lines = csv.split('\n');
  expect(lines.slice(0, 10)).toEqual([
    'Branch Report: This Branch (Baraka Kariakoo)',
    `Period: ${utcDate(-30)} to ${utcDate(0)}`,
    '',
    '=== SALES SUMMARY ===',
    'Total Revenue,"TZS 1,375,000"',
    'Total Transactions,1',
    'Average Transaction,"TZS 1,375,000"',
    'Tax,"TZS 125,000"',
    'Discount,"TZS 0"',
    '',
  ]);
  expect(lines).toContain(`"Tonic ""Extra"" ${tag}","Vita","General","${tonicBatch.slice(0, 8)}",30,0,125000,0,"2035-12-31"`);
  expect(lines.slice(-2)).toEqual(['Date,Revenue (TZS),Transactions', `${utcDate(0).slice(5)},"TZS 1,375,000",1`]);
  expect(csv.endsWith('\n')).toBe(false);

  await row.getByRole('button', { name: t('reports.deleteExpense') }).click();
  await expect(page.getByText(t('reports.noExpenses')).first()).toBeVisible();
  await expect(card(page, /^Net Profit · 100\.0% margin/)).toContainText('TZS 1,375,000');

  await openTab(page, 'Inventory');
  await page.getByRole('searchbox', { name: 'Search stock' }).fill(`tonic "extra" ${tag}`);
  await expect(page.getByRole('row')).toHaveCount(2);
  await expect(page.getByRole('row').nth(1)).toContainText('Vita');
  await page.getByRole('searchbox', { name: 'Search stock' }).fill('   ');
  await expect(page.getByRole('row').filter({ hasText: `Drops ${tag}` })).toBeVisible();

  await openTab(page, 'Expiry');
  const drops = page.getByRole('row').filter({ hasText: `Drops ${tag}` });
  await expect(drops).toContainText('2 days');
  await expect(drops.locator('.report-chip-urgent')).toBeVisible();

  await openTab(page, 'Products');
  await expect(page.getByRole('region', { name: 'Top Products by Revenue' })).toBeVisible();
  await expect(page.getByRole('region', { name: 'Top Products by Revenue' })).toContainText(tag); // the axis wraps long names

  await openTab(page, 'Sales');
  await shootEveryTab(page, shot, 'en');
  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('heading', { name: text('sw', 'reports.title') })).toBeVisible();
  await shootEveryTab(page, shot, 'sw');

  // A period that starts tomorrow holds no sale.
  await openTab(page, 'Sales');
  await page.getByLabel('From').fill(utcDate(1));
  await expect(card(page, text('sw', 'reports.totalRevenue'))).toContainText('TZS 0');
  await expect(card(page, text('sw', 'reports.transactions'))).toContainText('0');
});

test('an operator who is not an administrator is sent from /reports to /', async ({ app, page }) => {
  const email = uniqueEmail('reports-operator');
  await seedAccount(email, 'Baraka Pharmacy', [{ name: 'Baraka Mwenge' }], [
    { name: 'Manager', role: 'admin', pin: kManagerPin },
    { name: 'Juma', role: 'operator', pin: '5678' },
  ]);
  await linkDevice(page, email);
  await signIn(page, 'operator', 'Juma', '5678');
  await expect(page.getByRole('link', { name: t('nav.pos'), exact: true })).toBeVisible();
  await expect(page.getByRole('link', { name: t('nav.reports') })).toHaveCount(0);

  await page.goto(app.at('/reports'));
  await expect.poll(() => pathOf(page)).toBe('/');
  await expect(page.getByRole('heading', { name: t('reports.title') })).toHaveCount(0);
  await expect(rpc(page, 'reports.load', { from: utcDate(0), to: utcDate(0) })).rejects.toThrow(/administrator|permission/i);
});
