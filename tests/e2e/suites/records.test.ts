// The records screen: an administrator finds a sale and opens its receipt; an operator who is not
// an administrator is sent to the dashboard and refused by the core.
import { test, expect } from '../harness/fixtures';
import { linkDevice, pathOf, rpc, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

test('opens the receipt of a sale from the records', async ({ page, shot }) => {
  const email = uniqueEmail('records');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  const [paracetamol, zinc] = await addStock(page, [
    { genericName: 'Records Paracetamol', barcode: uniqueBarcode(), salePrice: 250, quantity: 40 },
    { genericName: 'Records Zinc', barcode: uniqueBarcode(), salePrice: 800, quantity: 40 },
  ]);
  const sold = await rpc<{ receiptNumber: string }>(page, 'sale.complete', {
    lines: [
      { batchId: paracetamol, quantity: 2 },
      { batchId: zinc, quantity: 1 },
    ],
    paymentMethod: 'mobile_money',
    tendered: 2000,
  });
  await rpc(page, 'sale.complete', { lines: [{ batchId: zinc, quantity: 3 }], paymentMethod: 'cash' });

  await page.getByRole('link', { name: t('nav.records') }).click();
  await expect(page.getByRole('heading', { name: t('records.title') })).toBeVisible();
  await expect(page.getByText('2 receipts')).toBeVisible();
  await page.getByRole('searchbox', { name: t('records.search') }).fill('paracetamol');
  await expect(page.getByText('1 receipts')).toBeVisible();
  const row = page.getByRole('row').filter({ hasText: sold.receiptNumber });
  await expect(row).toContainText('2 items');
  await expect(row).toContainText('MOBILE MONEY');
  await expect(row).toContainText('Manager');
  await shot('records-en');

  await row.getByRole('button', { name: `${t('records.view')} ${sold.receiptNumber}` }).click();
  const dialog = page.getByRole('dialog', { name: `Receipt ${sold.receiptNumber}` });
  await expect(dialog).toContainText('Records Paracetamol x2');
  await expect(dialog).toContainText('Records Zinc x1');
  await expect(dialog).toContainText(t('records.tendered'));
  await shot('records-receipt-en');
  await dialog.getByRole('button', { name: t('common.close') }).click();
  await expect(page.getByRole('dialog')).toHaveCount(0);

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  const sw = (key: string) => text('sw', key);
  await expect(page.getByRole('heading', { name: sw('records.title') })).toBeVisible();
  await page.getByRole('button', { name: `${sw('records.view')} ${sold.receiptNumber}` }).click();
  await expect(page.getByRole('dialog')).toContainText(sw('records.paymentMethod'));
  await shot('records-receipt-sw');
  await page.getByRole('dialog').getByRole('button', { name: sw('common.close') }).click();
  await shot('records-sw');
  await page.getByRole('tab', { name: sw('records.tabAudit') }).click();
  await expect(page.getByRole('tabpanel')).toBeVisible();
  await shot('records-audit-sw');
});

test('sends an operator who is not an administrator from the records to the dashboard', async ({ app, page, shot }) => {
  const email = uniqueEmail('records-operator');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }], [
    { name: 'Manager', role: 'admin', pin: kManagerPin },
    { name: 'Baraka', role: 'operator', pin: '5678' },
  ]);
  await linkDevice(page, email);
  await signIn(page, 'operator', 'Baraka', '5678');
  await expect(page).toHaveURL(/\/pos$/);

  await page.goto(app.at('/records'));
  await expect(page.getByRole('region', { name: t('dashboard.todayRevenue') })).toBeVisible();
  expect(pathOf(page)).toBe('/');
  await expect(page.getByRole('link', { name: t('nav.records') })).toHaveCount(0);
  await expect(rpc(page, 'records.receipts')).rejects.toThrow('You do not have permission to do this.');
  await expect(rpc(page, 'records.audit')).rejects.toThrow('Only an administrator can do this.');
  await shot('records-operator-sent-home');
});
