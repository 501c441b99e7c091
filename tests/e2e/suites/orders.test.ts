// Purchase orders against the local cloud's portal and its mobile-money sandbox: an order placed,
// approved by the supplier and paid with a wallet that completes at once (the receipt), one paid
// with a wallet that completes later (an alert, then paid after a later sync), and one whose
// wallet declines (the portal's error).
import { randomUUID } from 'node:crypto';

import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { alertOf, linkDevice, rpc, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { supplier } from '../harness/supplier';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

interface Placed {
  orderName: string;
}

/** Places an order of `quantity` units of the offer through the core, as the marketplace does. */
async function placeOrder(page: Page, offerId: string, supplierId: string, quantity: number): Promise<string> {
  const item = { id: offerId, supplierId, unitPrice: 0 };
  const placed = await rpc<Placed>(page, 'marketplace.placeOrder', { lines: [{ item, quantity }], wallet: '' });
  return placed.orderName;
}

test('orders are approved by the supplier and paid by mobile money on every path', async ({ page, shot }) => {
  test.setTimeout(240_000); // several sync cycles and a payment that completes seconds later
  const email = uniqueEmail('orders');
  await seedAccount(email, 'Tumaini Pharmacy', [{ name: 'Tumaini Main' }]);
  const tag = randomUUID().slice(0, 6);
  const name = `Kilimanjaro ${tag}`;
  const supplierId = await supplier('add', name, '--verified');
  const offerId = await supplier('offer', name, `Coartem ${tag}`, '9500', '--min-qty', '5');
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);

  const paidAtOnce = await placeOrder(page, offerId, supplierId, 4);
  const paidLater = await placeOrder(page, offerId, supplierId, 2);
  const declined = await placeOrder(page, offerId, supplierId, 1);
  await page.getByRole('link', { name: t('nav.orders') }).click();
  await page.getByRole('button', { name: t('orders.refresh') }).click();
  const card = (reference: string) => page.getByRole('listitem').filter({ hasText: reference });
  await expect(card(paidAtOnce)).toContainText(t('orders.statusPending'));
  await card(paidAtOnce).getByRole('button', { name: new RegExp(paidAtOnce) }).click();
  await expect(card(paidAtOnce)).toContainText(t('orders.waitingApproval').replace('{supplier}', name));
  await expect(card(paidAtOnce).getByRole('button', { name: t('orders.payViaMm') })).toHaveCount(0);

  for (const reference of [paidAtOnce, paidLater, declined]) await supplier('approve', reference);
  await page.getByRole('button', { name: t('orders.refresh') }).click();
  await expect(card(paidAtOnce)).toContainText(t('orders.statusApproved'));
  await expect(card(paidAtOnce)).toContainText(/TZS 38.?000/);
  await shot('orders-approved-en');

  // A wallet ending in 0 completes at once: the receipt.
  await card(paidAtOnce).getByLabel(t('orders.mmPlaceholder')).fill('0712 345 670');
  await card(paidAtOnce).getByRole('button', { name: t('orders.payViaMm') }).click();
  const receipt = page.getByRole('dialog', { name: t('orders.paymentReceipt') });
  await expect(receipt).toContainText(paidAtOnce);
  await expect(receipt).toContainText(/TZS 38.?000/);
  await expect(receipt).toContainText(/MM[0-9A-F]{10}/);
  await shot('orders-receipt-en');
  await receipt.getByRole('button', { name: t('common.done') }).click();
  await expect(card(paidAtOnce)).toContainText(t('orders.statusConfirmed'));

  // A wallet ending in 9 is declined: the portal's own words, and the order stays payable.
  await card(declined).getByRole('button', { name: new RegExp(declined) }).click();
  await card(declined).getByLabel(t('orders.mmPlaceholder')).fill('0712 345 679');
  await card(declined).getByRole('button', { name: t('orders.payViaMm') }).click();
  await expect(page.getByRole('alert').filter({ hasText: 'declined' })).toContainText(
    'The wallet 0712345679 declined the payment (insufficient funds).',
  );
  await expect(card(declined)).toContainText(t('orders.statusApproved'));

  // A wallet ending in 8 waits for the customer: an alert, then paid after a later sync.
  await card(paidLater).getByRole('button', { name: new RegExp(paidLater) }).click();
  await card(paidLater).getByLabel(t('orders.mmPlaceholder')).fill('0712 345 678');
  expect(await alertOf(page, () => card(paidLater).getByRole('button', { name: t('orders.payViaMm') }).click())).toBe(
    'A mobile money prompt was sent to 0712345678. Confirm it on the phone.',
  );
  await expect(card(paidLater)).toContainText(t('orders.statusApproved'));
  await expect(async () => {
    await page.getByRole('button', { name: t('orders.refresh') }).click();
    await expect(card(paidLater)).toContainText(t('orders.statusConfirmed'), { timeout: 2_000 });
  }).toPass({ timeout: 30_000 });

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(card(paidAtOnce)).toContainText(text('sw', 'orders.statusConfirmed'));
  await card(declined).getByRole('button', { name: new RegExp(declined) }).click();
  await card(declined).getByLabel(text('sw', 'orders.mmPlaceholder')).fill('0712 345 671');
  await card(declined).getByRole('button', { name: text('sw', 'orders.payViaMm') }).click();
  await expect(page.getByRole('dialog', { name: text('sw', 'orders.paymentReceipt') })).toBeVisible();
  await shot('orders-receipt-sw');
  await page.getByRole('button', { name: text('sw', 'common.done') }).click();
  await shot('orders-list-sw');
});
