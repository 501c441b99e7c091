// The dashboard after two sales: today's revenue and count, the low-stock and expiring counts,
// the account's branches from the cloud, and the week's chart, in English and Swahili.
import { test, expect } from '../harness/fixtures';
import { rpc, signIn, signInToAccount } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

/** The date `days` from today as YYYY-MM-DD. */
function dayFromToday(days: number): string {
  return new Date(Date.now() + days * 86400000).toISOString().slice(0, 10);
}

test('shows the figures of the two sales made today', async ({ page, shot }) => {
  const email = uniqueEmail('dashboard');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }, { name: 'Ahadi Posta' }]);
  await signInToAccount(page, email);
  await page.getByRole('button', { name: /Ahadi Main/ }).click();
  await page.getByRole('button', { name: t('onboarding.goToSignIn') }).click();
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await expect(page.getByRole('region', { name: t('dashboard.todayRevenue') })).toContainText(`0 ${t('dashboard.salesCount')}`);

  const [few, many] = await addStock(page, [
    { genericName: 'Dash Ibuprofen', barcode: uniqueBarcode(), salePrice: 500, quantity: 5 },
    { genericName: 'Dash Amoxicillin', barcode: uniqueBarcode(), salePrice: 1000, quantity: 50 },
    { genericName: 'Dash Cough Syrup', barcode: uniqueBarcode(), salePrice: 2000, quantity: 20, expiryDate: dayFromToday(10) },
  ]);
  // With the default tax of 10 per cent: 550 and 2,200.
  await rpc(page, 'sale.complete', { lines: [{ batchId: few, quantity: 1 }], paymentMethod: 'cash' });
  await rpc(page, 'sale.complete', { lines: [{ batchId: many, quantity: 2 }], paymentMethod: 'mobile_money' });

  // Away to the counter and back, so the dashboard opens afresh.
  await page.getByRole('link', { name: t('nav.pos'), exact: true }).click();
  await expect(page.getByRole('textbox', { name: t('pos.scanBarcode') })).toBeVisible();
  await page.getByRole('link', { name: t('nav.dashboard') }).click();
  const card = (key: string) => page.getByRole('region', { name: t(key) });
  await expect(card('dashboard.todayRevenue')).toContainText(/TZS 2\D?750/);
  await expect(card('dashboard.todayRevenue')).toContainText(`2 ${t('dashboard.salesCount')}`);
  const value = (key: string, shown: string) => card(key).getByText(shown, { exact: true });
  await expect(value('dashboard.lowStock', '1')).toBeVisible(); // 4 Ibuprofen left
  await expect(value('dashboard.expiringSoon', '1')).toBeVisible();
  await expect(value('dashboard.accountBranches', '2')).toBeVisible();
  await expect(card('dashboard.accountBranches')).toContainText(`${t('dashboard.thisPos')}: Ahadi Main`);
  await expect(value('dashboard.pendingSync', '0')).toBeVisible(); // delivered by the sync on opening
  await expect(page.getByRole('heading', { name: t('dashboard.revenue7days') })).toBeVisible();
  await expect(page.locator('.recharts-line')).toBeVisible();
  await expect(page.getByText(t('dashboard.dataWarningSuffix'))).toHaveCount(0); // the cloud knows the branch
  await shot('dashboard-en');

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('region', { name: text('sw', 'dashboard.todayRevenue') })).toContainText(
    `2 ${text('sw', 'dashboard.salesCount')}`,
  );
  await expect(page.getByRole('link', { name: text('sw', 'dashboard.openPos') })).toBeVisible();
  await shot('dashboard-sw');
});
