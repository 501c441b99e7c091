// The counter: selling by the code field (a keyboard-wedge scanner types the code and Enter), by
// search and by tile; the stock limit; expired stock; a refused oversell; the sale-completed
// dialog in both languages; the sale delivered to the cloud once.
import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { linkDevice, rpc, signIn } from '../harness/flows';
import { cloudRows, seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { text, type Lang } from '../harness/texts';

const t = (key: string) => text('en', key);

/** A linked device with an administrator signed in, four products with a batch each (the last
 * one expired), on the counter screen. */
async function openCounter(page: Page, label: string) {
  const email = uniqueEmail(label);
  const barcodes = { paracetamol: uniqueBarcode(), ibuprofen: uniqueBarcode() };
  const [branchId] = await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  const batchIds = await addStock(page, [
    { genericName: 'Paracetamol', brandName: 'Panadol', barcode: barcodes.paracetamol, salePrice: 500, quantity: 2 },
    { genericName: 'Amoxicillin', salePrice: 1200.5, quantity: 10 },
    { genericName: 'Ibuprofen', brandName: 'Brufen', barcode: barcodes.ibuprofen, salePrice: 300, quantity: 5 },
    { genericName: 'Cough Syrup', salePrice: 800, quantity: 4, expiryDate: '2020-06-30' },
  ]);
  await page.getByRole('link', { name: t('nav.pos'), exact: true }).click();
  await expect(page.getByRole('button', { name: /Paracetamol/ })).toBeVisible();
  await expect(codeField(page)).toBeFocused();
  return { email, branchId, batchIds, barcodes };
}

const codeField = (page: Page, lang: Lang = 'en') => page.getByRole('textbox', { name: text(lang, 'pos.scanBarcode') });
const cart = (page: Page, lang: Lang = 'en') => page.getByRole('region', { name: text(lang, 'pos.cart') });
const quantityOf = (page: Page, name: string) => cart(page).getByLabel(`${t('common.quantity')}: ${name}`);

test('sells by code field, search and tile; "+" stops at the stock; the receipt in both languages', async ({ page, shot }) => {
  const { barcodes } = await openCounter(page, 'pos-sell');
  await expect(page.getByRole('button', { name: /Cough Syrup/ })).toContainText(t('pos.expired'));
  await shot('pos-counter-en');

  // Expired stock is shown but refused.
  await page.getByRole('button', { name: /Cough Syrup/ }).click();
  await expect(page.getByRole('alert')).toContainText(t('pos.expiredBatch'));
  await expect(cart(page)).toHaveCount(0);

  // A keyboard-wedge scan: the code and Enter into the focused field.
  await page.keyboard.type(barcodes.paracetamol);
  await page.keyboard.press('Enter');
  await expect(quantityOf(page, 'Paracetamol')).toHaveText('1');
  await expect(codeField(page)).toHaveValue('');
  await expect(codeField(page)).toBeFocused();
  await page.getByRole('button', { name: '+ Paracetamol' }).click();
  await expect(quantityOf(page, 'Paracetamol')).toHaveText('2');
  await page.getByRole('button', { name: '+ Paracetamol' }).click();
  await expect(quantityOf(page, 'Paracetamol')).toHaveText('2');

  // By search: a click on a list entry.
  await page.getByRole('searchbox', { name: t('pos.searchPlaceholder') }).fill('amox');
  await page.getByRole('list', { name: t('pos.searchPlaceholder') }).getByRole('button', { name: /Amoxicillin/ }).click();
  await expect(quantityOf(page, 'Amoxicillin')).toHaveText('1');
  await page.getByLabel(`${t('pos.amountTendered')} (TZS)`).fill('5000');
  await shot('pos-cart-en');
  // Under 1024 pixels the payment column goes under the cart, and the cart becomes a list.
  await page.setViewportSize({ width: 800, height: 600 });
  await expect(quantityOf(page, 'Amoxicillin')).toHaveText('1');
  await shot('pos-cart-narrow-en');
  await page.setViewportSize({ width: 1280, height: 800 });

  // F9 completes; the dialog has the receipt; Enter closes it and the code field is ready again.
  await codeField(page).focus();
  await page.keyboard.press('F9');
  const dialog = page.getByRole('dialog', { name: t('pos.saleCompleted') });
  await expect(dialog).toBeVisible();
  await expect(dialog).toContainText(/RCP-[0-9A-Z]{8}/);
  await expect(dialog).toContainText('CASH');
  await expect(dialog).toContainText(t('receipt.change'));
  await shot('pos-sale-completed-en');
  await page.keyboard.press('Enter');
  await expect(dialog).toHaveCount(0);
  await expect(codeField(page)).toBeFocused();
  await expect(cart(page)).toHaveCount(0);
  // The stock was read again: the two Paracetamol units are gone.
  await expect(page.getByRole('button', { name: /Paracetamol/ })).toHaveCount(0);

  // By tile, in Swahili, paid by mobile money with the button.
  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await page.getByRole('button', { name: /Ibuprofen/ }).click();
  await expect(cart(page, 'sw')).toBeVisible();
  await page.getByText('MOBILE MONEY').click();
  await shot('pos-counter-sw');
  await page.getByRole('button', { name: text('sw', 'pos.completeSale') }).click();
  const swDialog = page.getByRole('dialog', { name: text('sw', 'pos.saleCompleted') });
  await expect(swDialog).toContainText(text('sw', 'pos.transactionReceipt'));
  await expect(swDialog).toContainText('MOBILE MONEY');
  await shot('pos-sale-completed-sw');
  // What the 80 mm roll gets: the receipt alone.
  await page.emulateMedia({ media: 'print' });
  await shot('pos-receipt-print');
  await page.emulateMedia({ media: 'screen' });
  await swDialog.getByRole('button', { name: text('sw', 'pos.done') }).click();
  await expect(codeField(page, 'sw')).toBeFocused();
});

test('refuses an oversell after the stock fell, with the core message, and keeps the cart', async ({ page, shot }) => {
  const { batchIds, barcodes } = await openCounter(page, 'pos-oversell');
  await page.keyboard.type(barcodes.ibuprofen);
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: '+ Ibuprofen' }).click();
  await page.getByRole('button', { name: '+ Ibuprofen' }).click();
  await expect(quantityOf(page, 'Ibuprofen')).toHaveText('3');
  // Another change (a pull, an adjustment) leaves one unit while the counter still shows five.
  await rpc(page, 'catalogue.setBatchQuantity', { batchId: batchIds[2], quantity: 1 });
  await page.getByRole('button', { name: t('pos.completeSale') }).click();
  await expect(page.getByRole('alert')).toHaveText(/Not enough stock of Ibuprofen: 1 unit left\./);
  await expect(quantityOf(page, 'Ibuprofen')).toHaveText('3');
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await shot('pos-refused-en');
});

test('a completed sale reaches the cloud once', async ({ page }) => {
  const { email, branchId, barcodes } = await openCounter(page, 'pos-cloud');
  await page.keyboard.type(barcodes.ibuprofen);
  await page.keyboard.press('Enter');
  await expect(quantityOf(page, 'Ibuprofen')).toHaveText('1');
  await page.keyboard.press('F9');
  await expect(page.getByRole('dialog', { name: t('pos.saleCompleted') })).toBeVisible();
  await page.keyboard.press('Enter');

  // Two cycles: the sale goes up with the first (or the push after the sale), never twice.
  for (let i = 0; i < 2; i++) expect((await rpc<{ ok: boolean }>(page, 'sync.run')).ok).toBe(true);
  const sales = await cloudRows(email, 'sales', `branch_id=eq.${branchId}`);
  expect(sales).toHaveLength(1);
  expect(sales[0]).toMatchObject({ total: 330, payment_method: 'cash', tender: 330 });
  const items = await cloudRows(email, 'sale_items', `sale_id=eq.${sales[0].id}`);
  expect(items).toEqual([expect.objectContaining({ quantity: 1, unit_price: 300 })]);
});
