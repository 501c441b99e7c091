// The alerts screen: the account's notifications arrive with the sync; an operator sees only those
// not meant for administrators, each with the icon of its kind; a click marks one read, here and
// in the cloud; in English and Swahili.
import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { linkDevice, rpc, signIn } from '../harness/flows';
import { addNotifications, cloudRows, seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

/** One whole sync cycle, waiting out one already running (as after linking). */
async function syncCycle(page: Page) {
  await expect
    .poll(async () => {
      const result = await rpc<{ ok: boolean; message?: string }>(page, 'sync.run');
      return result.ok && !result.message?.startsWith('already syncing');
    })
    .toBe(true);
}

test('lists the visible notifications by kind and marks one read in the cloud', async ({ page, shot }) => {
  const email = uniqueEmail('alerts');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }], [
    { name: 'Manager', role: 'admin', pin: kManagerPin },
    { name: 'Zawadi', role: 'operator', pin: '4321' },
  ]);
  const [orderId] = await addNotifications(email, [
    { kind: 'order', title: 'Order shipped', body: 'PO-17 is on its way', created_at: '2025-03-01T09:00:00.000Z' },
    { kind: 'payment', title: 'Payment received', body: 'TZS 50,000 paid', created_at: '2025-03-01T08:00:00.000Z' },
    { kind: 'news', title: 'Holiday hours', body: 'Closed on Friday', created_at: '2025-03-01T07:00:00.000Z' },
    { kind: 'order', title: 'Supplier invoice', body: 'For administrators', admin_only: true, created_at: '2025-03-01T10:00:00.000Z' },
  ]);
  await linkDevice(page, email);
  await signIn(page, 'operator', 'Zawadi', '4321');
  await syncCycle(page);

  await page.getByRole('link', { name: t('nav.alerts') }).click();
  const panel = page.getByRole('heading', { name: t('alerts.fromPharmacy') }).locator('..');
  const rows = panel.getByRole('button');
  await expect(rows).toHaveCount(3);
  await expect(panel).not.toContainText('Supplier invoice');
  const icons = await rows.evaluateAll((buttons) => buttons.map((b) => b.querySelector('[aria-hidden="true"]')?.textContent));
  expect(icons).toEqual(['receipt', 'payments', 'campaign']);
  await expect(rows.first()).toHaveClass(/alert-unread/);
  await shot('alerts-operator-en');

  await rows.first().click();
  await expect(rows.first()).toHaveClass(/alert-read/);
  await expect.poll(async () => (await cloudRows(email, 'notifications', `id=eq.${orderId}&select=read`))[0]?.read, { timeout: 30_000 }).toBe(true);
  // The next cycle brings the cloud's value back, which is now read too.
  await syncCycle(page);
  await page.reload();
  await expect(rows.first()).toHaveClass(/alert-read/);
  await expect(rows.nth(1)).toHaveClass(/alert-unread/);

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('heading', { name: text('sw', 'alerts.fromPharmacy') })).toBeVisible();
  await shot('alerts-operator-sw');
  await page.getByRole('button', { name: text('sw', 'topbar.switch_en') }).click();

  // An administrator sees the one for administrators as well.
  await page.getByRole('button', { name: t('common.lock') }).click();
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await page.getByRole('link', { name: t('nav.alerts') }).click();
  await expect(rows).toHaveCount(4);
  await expect(rows.first()).toContainText('Supplier invoice');
  await shot('alerts-admin-en');
});

test('an operator with nothing visible sees the empty state', async ({ page, shot }) => {
  const email = uniqueEmail('alerts-empty');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }], [
    { name: 'Manager', role: 'admin', pin: kManagerPin },
    { name: 'Zawadi', role: 'operator', pin: '4321' },
  ]);
  await addNotifications(email, [{ kind: 'payment', title: 'Only admins', body: 'Hidden', admin_only: true }]);
  await linkDevice(page, email);
  await signIn(page, 'operator', 'Zawadi', '4321');
  await syncCycle(page);
  await page.getByRole('link', { name: t('nav.alerts') }).click();
  await expect(page.getByText(t('alerts.noAlerts'))).toBeVisible();
  await expect(page.getByText(t('alerts.allCaughtUp'))).toBeVisible();
  await expect(page.getByText('Only admins')).toHaveCount(0);
  await shot('alerts-empty-en');
  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByText(text('sw', 'alerts.noAlerts'))).toBeVisible();
  await shot('alerts-empty-sw');
});
