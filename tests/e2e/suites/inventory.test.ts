// The inventory: an administrator adds a product with stock, records a delivery through "Add
// Stock" with the catalogue search, adjusts batches from the product detail and sees the
// low-stock banner and the detail follow; an operator only reads; with the cloud out of reach the
// local lists are still shown, with the notice.
import { randomUUID } from 'node:crypto';

import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { linkDevice, rpc, signIn } from '../harness/flows';
import { cloudRows, kManagerPin, seedAccount, uniqueEmail } from '../harness/cloud';
import { uniqueBarcode } from '../harness/stock';
import { text, type Lang } from '../harness/texts';

const t = (key: string, lang: Lang = 'en') => text(lang, key);
const kNoticeSuffix = 'Displaying the latest data stored for this branch.';
// A loopback port nothing listens on: from the device's side, the cloud is down.
const kDeadCloud = 'http://127.0.0.1:9';

/** A product name no other test used (the catalogue is shared through the cloud). */
const uniqueName = (stem: string) => `${stem} ${randomUUID().slice(0, 6)}`;

async function openInventory(page: Page, label: string, operators?: Parameters<typeof seedAccount>[3]) {
  const email = uniqueEmail(label);
  await seedAccount(email, 'Tumaini Pharmacy', [{ name: 'Tumaini Main' }], operators);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await page.getByRole('link', { name: t('nav.inventory'), exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Inventory' })).toBeVisible();
  return email;
}

const row = (page: Page, name: string) => page.getByRole('row', { name: new RegExp(name) });

test('an administrator adds a product, a delivery and adjustments; banner and detail follow', async ({ page, shot }) => {
  const email = await openInventory(page, 'inventory-admin');
  const name = uniqueName('Zincovit');
  const barcode = uniqueBarcode();
  await expect(page.getByText(t('inventory.noProducts'))).toBeVisible();

  // The product form with a first batch of 8 units: low against the default threshold of 10.
  await page.getByRole('button', { name: t('inventory.addProduct') }).click();
  const form = page.getByRole('dialog', { name: t('inventory.addProduct') });
  await form.getByLabel(`${t('inventory.genericName')} *`).fill(name);
  await form.getByLabel(t('inventory.brandName')).fill('Zinco');
  await form.getByLabel(t('inventory.category')).selectOption('Vitamins & Supplements');
  await form.getByLabel(t('inventory.formulation')).selectOption('Tablet');
  await form.getByLabel(t('inventory.barcode'), { exact: true }).fill(barcode);
  await form.getByLabel(t('inventory.costPerUnit')).fill('1200');
  await form.getByLabel(t('inventory.sellPerUnit')).fill('1500.5');
  await form.getByLabel(t('inventory.stockQty')).fill('8');
  await form.getByText('Requires prescription').click();
  await expect(form.getByRole('button', { name: t('inventory.scanBarcode') })).toBeVisible();
  await shot('inventory-product-form-en');
  await form.getByRole('button', { name: t('inventory.addProduct') }).click();
  await expect(form).toHaveCount(0);
  await expect(row(page, name)).toContainText('Rx');
  await expect(row(page, name)).toContainText('TZS 1,500.5');
  await expect(page.getByText('1 products · 1 batches in stock')).toBeVisible();
  await expect(page.getByText('1 products low on stock')).toBeVisible();
  // The background sync delivered it to the cloud.
  await expect.poll(async () => (await cloudRows(email, 'products', `select=barcode&barcode=eq.${barcode}`)).length).toBe(1);

  // A delivery of 30 units through the catalogue search, typed in other letter case.
  await page.getByRole('button', { name: t('inventory.addStock') }).click();
  const addStock = page.getByRole('dialog', { name: t('inventory.addStock') });
  await expect(addStock.getByLabel(t('inventory.productRequired'))).toBeFocused();
  await addStock.getByLabel(t('inventory.productRequired')).fill(name.toUpperCase());
  await addStock.getByRole('list', { name: t('inventory.searchCatalog') }).getByRole('button', { name: `${name} — Zinco` }).click();
  await expect(addStock.getByLabel(t('inventory.productRequired'))).toHaveValue(`${name} — Zinco`);
  await expect(addStock.getByLabel(t('inventory.costPerUnit'))).toHaveValue('1200');
  await addStock.getByLabel(t('inventory.batchNumber')).fill('LOT-77');
  await addStock.getByRole('button', { name: 'Add Stock' }).click();
  await expect(addStock.getByRole('alert')).toContainText(t('inventory.errQuantity'));
  await addStock.getByLabel(t('inventory.quantityRequired')).fill('30');
  await addStock.getByRole('button', { name: 'Add Stock' }).click();
  await expect(addStock.getByRole('alert')).toContainText(t('inventory.errExpiry'));
  await addStock.getByLabel(t('inventory.expiryRequired')).fill('2027-06-30');
  await shot('inventory-add-stock-en');
  await addStock.getByRole('button', { name: 'Add Stock' }).click();
  await expect(addStock).toHaveCount(0);
  await expect(page.getByText('1 products · 2 batches in stock')).toBeVisible();
  await expect(page.getByText(/products low on stock/)).toHaveCount(0);
  await shot('inventory-screen-en');

  // The detail, then 5 damaged units out of the first batch.
  await row(page, name).getByRole('button', { name: t('inventory.adjustStock') }).click();
  const detail = page.getByRole('dialog', { name: 'Product Details' });
  await expect(detail).toContainText(`${t('inventory.totalStock')}38`);
  await expect(detail).toContainText(`${t('inventory.batchCount')}2`);
  await shot('inventory-detail-en');
  await detail.getByRole('button', { name: t('inventory.adjust'), exact: true }).first().click();
  const adjust = page.getByRole('dialog', { name: t('inventory.adjustTitle') });
  const confirm = adjust.getByRole('button', { name: t('inventory.adjustConfirm') });
  await expect(confirm).toBeDisabled();
  await adjust.getByRole('button', { name: t('inventory.adjustRemove'), exact: true }).click();
  await adjust.getByLabel(`${t('inventory.adjustAmount')} *`).fill('5');
  await adjust.getByRole('button', { name: t('inventory.adjustReasonDamaged') }).click();
  await expect(adjust).toContainText(`${t('inventory.adjustNewTotal')}: 3`);
  await shot('inventory-adjust-en');
  await confirm.click();
  await expect(adjust).toHaveCount(0);
  await expect(detail).toContainText(`${t('inventory.totalStock')}33`);

  // Setting the delivery's count to 0 leaves 3 units: low again.
  await detail.getByRole('button', { name: t('inventory.adjust'), exact: true }).nth(1).click();
  await adjust.getByRole('button', { name: t('inventory.adjustSet'), exact: true }).click();
  await adjust.getByLabel(`${t('inventory.adjustNewQty')} *`).fill('30');
  await expect(confirm).toBeDisabled(); // the same count changes nothing
  await adjust.getByLabel(`${t('inventory.adjustNewQty')} *`).fill('0');
  await confirm.click();
  await expect(detail).toContainText(new RegExp(`${t('inventory.totalStock')}3(?!\\d)`));
  await detail.getByRole('button', { name: t('common.close') }).click();
  await expect(page.getByText('1 products low on stock')).toBeVisible();
  await expect(row(page, name).getByRole('cell', { name: '3', exact: true })).toBeVisible();

  // The same screen and dialogs in Swahili.
  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('button', { name: t('inventory.addProduct', 'sw') })).toBeVisible();
  await shot('inventory-screen-sw');
  await row(page, name).getByRole('button', { name: t('inventory.adjustStock', 'sw') }).click();
  await expect(detail).toBeVisible();
  await shot('inventory-detail-sw');
  await detail.getByRole('button', { name: t('inventory.adjust', 'sw'), exact: true }).first().click();
  await expect(page.getByRole('dialog', { name: t('inventory.adjustTitle', 'sw') })).toBeVisible();
  await shot('inventory-adjust-sw');
  await page.getByRole('button', { name: t('inventory.adjustCancel', 'sw') }).click();
  await detail.getByRole('button', { name: t('common.close', 'sw') }).click();
  await row(page, name).getByRole('button', { name: t('inventory.editProduct', 'sw') }).click();
  const editForm = page.getByRole('dialog', { name: t('inventory.editProduct', 'sw') });
  await expect(editForm.getByLabel(t('inventory.stockQty', 'sw'))).toHaveValue('0');
  await shot('inventory-product-form-sw');
  await editForm.getByRole('button', { name: 'Back' }).click();
  await page.getByRole('button', { name: t('inventory.addStock', 'sw') }).click();
  await expect(page.getByRole('dialog', { name: t('inventory.addStock', 'sw') })).toBeVisible();
  await shot('inventory-add-stock-sw');
});

test('an operator reads the inventory without add buttons, actions or adjustments', async ({ page, shot }) => {
  await openInventory(page, 'inventory-operator', [
    { name: 'Manager', role: 'admin', pin: kManagerPin },
    { name: 'Neema', role: 'operator', pin: '5678' },
  ]);
  const name = uniqueName('Cetirizine');
  await rpc(page, 'stock.saveProduct', { genericName: name, stockQuantity: 40, defaultSalePrice: 300 });
  await page.getByRole('button', { name: t('common.lock') }).click();
  await signIn(page, 'operator', 'Neema', '5678');
  await page.getByRole('link', { name: t('nav.inventory'), exact: true }).click();

  await expect(row(page, name)).toBeVisible();
  await expect(page.getByRole('button', { name: t('inventory.makeSale') })).toBeVisible();
  for (const key of ['inventory.addStock', 'inventory.addProduct', 'inventory.editProduct', 'inventory.adjustStock']) {
    await expect(page.getByRole('button', { name: t(key) })).toHaveCount(0);
  }
  await shot('inventory-operator-en');
  await row(page, name).getByRole('button', { name }).click();
  const detail = page.getByRole('dialog', { name: 'Product Details' });
  await expect(detail).toContainText(`${t('inventory.totalStock')}40`);
  await expect(detail.getByRole('columnheader', { name: t('inventory.adjust') })).toHaveCount(0);
  await expect(detail.getByRole('button', { name: t('inventory.adjust'), exact: true })).toHaveCount(0);
  // The core refuses the write whatever the page offers.
  await expect(rpc(page, 'stock.saveProduct', { genericName: uniqueName('Refused') })).rejects.toThrow('You do not have permission to do this.');
});

test('with the cloud out of reach the local lists are shown, with the notice', async ({ page, app, shot }) => {
  await openInventory(page, 'inventory-offline');
  const name = uniqueName('Amoxicillin');
  await rpc(page, 'stock.saveProduct', { genericName: name, stockQuantity: 12 });

  await app.restart({ MAROVI_CLOUD_URL: kDeadCloud });
  await page.goto(app.url);
  await page.getByRole('link', { name: t('nav.inventory'), exact: true }).click();
  await expect(row(page, name)).toBeVisible();
  await expect(page.getByText(kNoticeSuffix)).toBeVisible();
  await shot('inventory-cloud-down-en');
});
