// The supplier marketplace against the local cloud's portal: offers browsed and filtered, a cart
// of two suppliers refused, an order placed and then seen pending on the orders screen after a
// sync, and a supplier's connection request approved.
import { randomUUID } from 'node:crypto';

import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { alertOf, linkDevice, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { supplier } from '../harness/supplier';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

/** Two suppliers of this test (the first verified) with offers under a tag no other test uses. */
async function seedSuppliers() {
  const tag = randomUUID().slice(0, 6);
  const verified = `Kilimanjaro ${tag}`;
  const plain = `Pwani ${tag}`;
  await supplier('add', verified, '--verified');
  await supplier('add', plain);
  await supplier('offer', verified, `Paracetamol ${tag}`, '3500', '--brand', `Panadol ${tag}`, '--category', `Analgesics ${tag}`, '--min-qty', '10', '--stock', '800', '--pack-size', '100 tablets');
  await supplier('offer', verified, `Amoxicillin ${tag}`, '12000', '--category', `Antibiotics ${tag}`, '--min-qty', '2', '--stock', '30');
  await supplier('offer', plain, `Ibuprofen ${tag}`, '4200', '--category', `Analgesics ${tag}`, '--min-qty', '5');
  await supplier('offer', plain, `Aspirin ${tag}`, '900', '--category', `Analgesics ${tag}`, '--inactive');
  return { tag, verified, plain };
}

async function openMarketplace(page: Page, email: string) {
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await page.getByRole('link', { name: t('nav.marketplace') }).click();
  await expect(page.getByRole('heading', { name: t('marketplace.title') })).toBeVisible();
}

test('browses and filters offers, refuses a two-supplier cart and places an order', async ({ page, shot }) => {
  test.setTimeout(180_000);
  const email = uniqueEmail('market');
  await seedAccount(email, 'Baraka Pharmacy', [{ name: 'Baraka Main' }]);
  const { tag, verified, plain } = await seedSuppliers();
  await openMarketplace(page, email);

  const cards = page.getByRole('listitem').filter({ hasText: tag });
  await page.getByLabel(t('marketplace.searchPlaceholder')).fill(tag);
  await expect(cards).toHaveCount(3); // the inactive offer is not shown
  const panadol = cards.filter({ hasText: `Panadol ${tag}` });
  await expect(panadol).toContainText(verified);
  await expect(panadol).toContainText(`Analgesics ${tag} · 100 tablets`);
  await expect(panadol).toContainText(`${t('marketplace.minOrder')}: 10 · ${t('marketplace.stock')}: 800`);
  await expect(panadol.getByTitle('Verified supplier')).toBeVisible();
  await expect(cards.filter({ hasText: `Ibuprofen ${tag}` }).getByTitle('Verified supplier')).toHaveCount(0);

  await page.getByRole('button', { name: `Antibiotics ${tag}` }).click();
  await expect(cards).toHaveCount(1);
  await expect(cards).toContainText(`Amoxicillin ${tag}`);
  await page.getByRole('button', { name: t('marketplace.allCategories') }).click();
  await page.getByLabel(t('marketplace.searchPlaceholder')).fill(`${plain}`.toUpperCase());
  await expect(cards).toHaveCount(1);
  await page.getByLabel(t('marketplace.searchPlaceholder')).fill(tag);
  await shot('marketplace-browse-en');

  await panadol.getByRole('button', { name: t('marketplace.add') }).click();
  await panadol.getByRole('button', { name: t('marketplace.add') }).click();
  await cards.filter({ hasText: `Ibuprofen ${tag}` }).getByRole('button', { name: t('marketplace.add') }).click();
  await page.getByRole('button', { name: `${t('marketplace.cart')} (2)` }).click();
  const cart = page.getByRole('dialog', { name: t('marketplace.cart') });
  await expect(cart.getByRole('listitem', { name: `Panadol ${tag}` })).toContainText('x 11');
  await cart.getByLabel(t('marketplace.walletLabel')).fill('0712 345 670');
  await shot('marketplace-cart-en');
  expect(await alertOf(page, () => cart.getByRole('button', { name: t('marketplace.placeOrder') }).click())).toBe(
    'All items in one order must be from the same supplier. Please checkout per supplier.',
  );
  await expect(cart.getByRole('listitem')).toHaveCount(2); // the cart stays as it was

  await cart.getByRole('listitem', { name: `Ibuprofen ${tag}` }).getByRole('button', { name: t('common.delete') }).click();
  await expect(cart).toContainText(/TZS 38.?500/);
  const placed = await alertOf(page, () => cart.getByRole('button', { name: t('marketplace.placeOrder') }).click());
  expect(placed).toMatch(new RegExp(`^Order PO-[0-9A-F]{8} sent\\. Total TZS 38.?500\\. Waiting for ${verified} to approve it before payment\\.$`));
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await expect(page.getByRole('button', { name: `${t('marketplace.cart')} (0)` })).toBeVisible();

  // The order reaches this device with the next sync.
  const reference = /PO-[0-9A-F]{8}/.exec(placed)![0];
  await page.getByRole('link', { name: t('nav.orders') }).click();
  await page.getByRole('button', { name: t('orders.refresh') }).click();
  const order = page.getByRole('listitem').filter({ hasText: reference });
  await expect(order).toContainText(t('orders.statusPending'));
  await expect(order).toContainText(verified);

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await page.getByRole('link', { name: text('sw', 'nav.marketplace') }).click();
  await page.getByLabel(text('sw', 'marketplace.searchPlaceholder')).fill(tag);
  await expect(cards).toHaveCount(3);
  await shot('marketplace-browse-sw');
  await cards.filter({ hasText: `Amoxicillin ${tag}` }).getByRole('button', { name: text('sw', 'marketplace.add') }).click();
  await page.getByRole('button', { name: `${text('sw', 'marketplace.cart')} (1)` }).click();
  await expect(page.getByRole('dialog', { name: text('sw', 'marketplace.cart') })).toBeVisible();
  await shot('marketplace-cart-sw');
});

test('a supplier connection request is approved', async ({ page, shot }) => {
  const email = uniqueEmail('connect');
  const [branchId] = await seedAccount(email, 'Faraja Pharmacy', [{ name: 'Faraja Main' }]);
  const { verified, plain } = await seedSuppliers();
  await supplier('connect', verified, branchId);
  await supplier('connect', plain, branchId);
  await openMarketplace(page, email);

  await page.getByRole('tab', { name: t('marketplace.connectionRequests') }).click();
  const row = (name: string) => page.getByRole('row').filter({ hasText: name });
  await expect(row(verified)).toContainText('pending');
  await expect(page.getByRole('tab', { name: new RegExp(`^${t('marketplace.connectionRequests')}\\s*2$`) })).toBeVisible();
  await row(verified).getByRole('button', { name: t('marketplace.approve') }).click();
  await expect(row(verified)).toContainText('approved');
  await expect(row(verified).getByRole('button')).toHaveCount(0);
  await expect(row(plain).getByRole('button', { name: t('marketplace.reject') })).toBeVisible();
  await shot('marketplace-connections-en');

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('tab', { name: new RegExp(`^${text('sw', 'marketplace.connectionRequests')}\\s*1$`) })).toBeVisible();
  await shot('marketplace-connections-sw');
});
