// Shifts: one opened, a cash sale made at the counter, closed with a counted amount; the history
// shows the expected and counted cash and their difference.
import { test, expect } from '../harness/fixtures';
import { linkDevice, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

test('opens a shift, sells for cash, closes with the counted cash and shows the difference', async ({ page, shot }) => {
  const email = uniqueEmail('shifts');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  const barcode = uniqueBarcode();
  await addStock(page, [{ genericName: 'Ibuprofen', barcode, salePrice: 500, quantity: 5 }]);

  await page.getByRole('link', { name: t('nav.shifts') }).click();
  await expect(page.getByRole('heading', { name: t('shifts.noActiveShift') })).toBeVisible();
  await expect(page.getByText(t('shifts.noHistory'))).toBeVisible();
  await shot('shifts-none-en');
  await page.getByRole('button', { name: t('shifts.openShift') }).click();
  await expect(page.getByRole('heading', { name: t('shifts.activeShift') })).toBeVisible();
  await expect(page.getByText('0.00', { exact: true })).toBeVisible();

  // A cash sale of 500 with the default tax of 10 per cent.
  await page.getByRole('link', { name: t('nav.pos'), exact: true }).click();
  await expect(page.getByRole('button', { name: /Ibuprofen/ })).toBeVisible();
  await page.keyboard.type(barcode);
  await page.keyboard.press('Enter');
  await expect(page.getByRole('region', { name: t('pos.cart') })).toBeVisible();
  await page.keyboard.press('F9');
  await expect(page.getByRole('dialog', { name: t('pos.saleCompleted') })).toBeVisible();
  await page.keyboard.press('Enter');
  await expect(page.getByRole('dialog')).toHaveCount(0);

  await page.getByRole('link', { name: t('nav.shifts') }).click();
  await expect(page.getByText('550.00', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: t('shifts.closeShift') }).click();
  await page.getByLabel(t('shifts.countedCash')).fill('600');
  await expect(page.getByText(`${t('shifts.difference')}: 50.00`)).toBeVisible();
  await shot('shifts-active-en');
  await page.getByRole('button', { name: t('shifts.confirmClose') }).click();

  await expect(page.getByRole('heading', { name: t('shifts.noActiveShift') })).toBeVisible();
  const entry = page.getByRole('listitem').filter({ hasText: 'Manager' });
  await expect(entry).toContainText('550.00');
  await expect(entry).toContainText('600.00');
  await expect(entry).toContainText(`${t('shifts.difference')}: +50.00`);
  await expect(entry).toContainText(/\d+m$|\dm/);
  await shot('shifts-history-en');

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('heading', { name: text('sw', 'shifts.history') })).toBeVisible();
  await expect(entry).toContainText(`${text('sw', 'shifts.difference')}: +50.00`);
  await shot('shifts-history-sw');
});
