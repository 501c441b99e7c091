// The settings screen: store settings (the tax rate then applied at the counter), what an operator
// is not offered, the own PIN change, the team, the manual sync with the cloud stopped and
// running, the export file, and "Clear All Data" back to onboarding; in English and Swahili.
import fs from 'node:fs';

import type { Page } from '@playwright/test';

import { test, expect } from '../harness/fixtures';
import { linkDevice, rpc, signIn } from '../harness/flows';
import { seedAccount, startCloud, stopCloud, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { text, type Lang } from '../harness/texts';

const t = (key: string) => text('en', key);
const kClerk = { name: 'Zawadi', role: 'operator' as const, pin: '4321' };

/** A linked device of a new account (Manager and Zawadi), signed in, on the settings screen. */
async function openSettings(page: Page, label: string, as: 'admin' | 'operator' = 'admin') {
  const email = uniqueEmail(label);
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }], [{ name: 'Manager', role: 'admin', pin: kManagerPin }, kClerk]);
  await linkDevice(page, email);
  if (as === 'admin') await signIn(page, 'admin', 'Manager', kManagerPin);
  else await signIn(page, 'operator', kClerk.name, kClerk.pin);
  await goToSettings(page);
  return email;
}

async function goToSettings(page: Page, lang: Lang = 'en') {
  await page.getByRole('link', { name: text(lang, 'nav.settings') }).click();
  await expect(page.getByRole('heading', { name: text(lang, 'settings.title') })).toBeVisible();
}

/** Answers the next confirmation, checking its question. */
function confirmNext(page: Page, question: string, answer = true) {
  page.once('dialog', (dialog) => {
    expect(dialog.message()).toBe(question);
    void (answer ? dialog.accept() : dialog.dismiss());
  });
}

test('a saved tax rate applies at the counter; a negative one is skipped while the name is saved', async ({ page, shot }) => {
  await openSettings(page, 'settings-tax');
  await expect(page.getByLabel(t('settings.taxRate'))).toHaveValue('10');
  await expect(page.getByText('Ahadi Care · Branch: Ahadi Main')).toBeVisible();
  await expect(page.getByText('Marovi Pharmacy OS v0.2.3')).toBeVisible();
  await shot('settings-admin-en');
  await page.getByLabel(t('settings.pharmacyName')).fill('Ahadi Care Mwanza');
  await page.getByLabel(t('settings.taxRate')).fill('16');
  await page.getByLabel(t('settings.lowStock')).fill('7');
  await page.getByRole('button', { name: t('settings.save'), exact: true }).click();
  await expect.poll(() => rpc(page, 'settings.get', { key: 'expiry_days_threshold' })).toBe(30);
  expect(await rpc(page, 'settings.get', { key: 'tax_rate' })).toBe(16);
  expect(await rpc(page, 'settings.get', { key: 'low_stock_threshold' })).toBe(7);

  const barcode = uniqueBarcode();
  await addStock(page, [{ genericName: 'Taxed Tablets', barcode, salePrice: 1000, quantity: 5 }]);
  await page.getByRole('link', { name: t('nav.pos'), exact: true }).click();
  await page.getByRole('textbox', { name: t('pos.scanBarcode') }).fill(barcode);
  await page.keyboard.press('Enter');
  await expect(page.getByText(`${t('pos.tax')} (16%)`)).toBeVisible();
  await expect(page.getByText('TZS 1,160').first()).toBeVisible();

  await goToSettings(page);
  await expect(page.getByLabel(t('settings.taxRate'))).toHaveValue('16');
  await page.getByLabel(t('settings.pharmacyName')).fill('Renamed');
  await page.getByLabel(t('settings.taxRate')).fill('-5');
  await page.getByRole('button', { name: t('settings.save'), exact: true }).click();
  await expect.poll(() => rpc(page, 'settings.get', { key: 'pharmacy_name' })).toBe('Renamed');
  expect(await rpc(page, 'settings.get', { key: 'tax_rate' })).toBe(16);
});

test('an operator changes the own PIN past its three failures and is offered no administrator action', async ({ page, shot }) => {
  await openSettings(page, 'settings-pin', 'operator');
  for (const name of [t('settings.save'), t('settings.unlink'), t('settings.clearAll'), t('settings.addOperator')]) {
    await expect(page.getByRole('button', { name, exact: true })).toHaveCount(0);
  }
  await expect(page.getByRole('heading', { name: t('settings.teamManagement') })).toHaveCount(0);
  await expect(page.getByRole('button', { name: t('settings.exportData') })).toBeVisible();
  await shot('settings-operator-en');

  await page.getByRole('button', { name: t('settings.changePin') }).click();
  await expect(page.getByRole('button', { name: t('settings.cancel') })).toBeVisible();
  const attempt = async (current: string, next: string, confirm: string) => {
    await page.getByLabel(t('settings.currentPin'), { exact: true }).fill(current);
    await page.getByLabel(t('settings.newPin'), { exact: true }).fill(next);
    await page.getByLabel(t('settings.confirmPin'), { exact: true }).fill(confirm);
    await page.getByRole('button', { name: t('settings.savePin') }).click();
  };
  const failures: [string, string, string, string][] = [
    [kClerk.pin, '123', '123', 'PIN must be at least 4 digits'],
    [kClerk.pin, '2468', '2469', 'PINs do not match'],
    ['0000', '2468', '2468', 'Current PIN is incorrect'],
  ];
  for (const [current, next, confirm, message] of failures) {
    await attempt(current, next, confirm);
    await expect(page.getByRole('alert')).toHaveText(message);
  }
  await shot('settings-pin-error-en');
  await attempt(kClerk.pin, '2468', '2468');
  await expect(page.getByRole('status').filter({ hasText: 'PIN changed successfully' })).toBeVisible();
  await expect(page.getByLabel(t('settings.newPin'), { exact: true })).toHaveValue('');
  await expect(page.getByLabel(t('settings.newPin'), { exact: true })).toHaveCount(0);  // closed 1.5 s later

  await page.getByRole('region', { name: t('settings.account') }).getByRole('button', { name: t('settings.signOut') }).click();
  await expect(page).toHaveURL(/\/login$/);
  await signIn(page, 'operator', kClerk.name, '2468');
  await expect(page).toHaveURL(/\/pos$/);
});

test('team add and delete; manual sync with the cloud stopped and running; in Swahili', async ({ page, shot }) => {
  await openSettings(page, 'settings-team');
  const team = page.getByRole('region', { name: t('settings.teamManagement') });
  await expect(team.getByRole('listitem')).toHaveCount(2);
  // The administrator's own row has no delete button.
  await expect(team.getByRole('button', { name: `${t('common.delete')}: Manager` })).toHaveCount(0);

  await team.getByRole('button', { name: t('settings.addOperator') }).click();
  await team.getByLabel(t('settings.name')).fill('  Baraka ');
  await team.getByLabel(t('settings.pin4')).fill('5555');
  await team.getByLabel(t('settings.role')).selectOption('admin');
  await shot('settings-team-form-en');
  await team.getByRole('button', { name: t('settings.create') }).click();
  await expect(team.getByRole('listitem').filter({ hasText: 'Baraka' })).toContainText('Admin');
  await expect(team.getByLabel(t('settings.name'))).toHaveCount(0);

  confirmNext(page, t('settings.deleteOperatorConfirm'), false);
  await team.getByRole('button', { name: `${t('common.delete')}: Zawadi` }).click();
  await expect(team.getByRole('listitem')).toHaveCount(3);
  confirmNext(page, t('settings.deleteOperatorConfirm'));
  await team.getByRole('button', { name: `${t('common.delete')}: Zawadi` }).click();
  await expect(team.getByRole('listitem')).toHaveCount(2);

  const cloudSync = page.getByRole('region', { name: t('settings.cloudSync') });
  await expect(cloudSync).toContainText(t('settings.connected'));
  await stopCloud();
  try {
    await cloudSync.getByRole('button', { name: t('settings.syncNow') }).click();
    await expect(cloudSync.getByRole('status')).toHaveText(/^Sync failed: /, { timeout: 30_000 });
    await expect(cloudSync.getByRole('status')).toHaveClass(/settings-line-error/);
    await cloudSync.getByRole('status').scrollIntoViewIfNeeded();
    await shot('settings-sync-failed-en');
  } finally {
    await startCloud();
  }
  await cloudSync.getByRole('button', { name: t('settings.syncNow') }).click();
  await expect(cloudSync.getByRole('status')).toHaveText(/^Synced at .+ — pulled \d+, pushed \d+$/, { timeout: 30_000 });
  await expect(cloudSync.getByRole('status')).toHaveClass(/settings-line-success/);
  await expect(cloudSync).toContainText(`0 ${t('settings.changesWaiting')}`);
  await expect(cloudSync).toContainText(t('settings.lastSynced'));
  await cloudSync.getByRole('status').scrollIntoViewIfNeeded();
  await shot('settings-synced-en');

  await page.getByRole('button', { name: t('settings.swahili'), exact: true }).click();
  await expect(page.getByRole('heading', { name: text('sw', 'settings.title') })).toBeVisible();
  await expect(page.getByRole('button', { name: text('sw', 'settings.swahili'), exact: true })).toHaveAttribute('aria-pressed', 'true');
  await shot('settings-admin-sw');
  await page.getByRole('button', { name: text('sw', 'settings.changePin') }).click();
  await shot('settings-pin-form-sw');
  await page.getByRole('button', { name: text('sw', 'settings.english'), exact: true }).click();
  await expect(page.getByRole('heading', { name: t('settings.title') })).toBeVisible();
});

test('the export file holds the data without PIN hashes; "Clear All Data" starts again at onboarding', async ({ page, shot }) => {
  await openSettings(page, 'settings-data');
  await addStock(page, [{ genericName: 'Exported Syrup', barcode: uniqueBarcode(), salePrice: 2500, quantity: 3 }]);
  await page.reload();
  await expect(page.getByRole('heading', { name: t('settings.title') })).toBeVisible();

  confirmNext(page, t('settings.exportConfirm'), false);
  await page.getByRole('button', { name: t('settings.exportData') }).click();
  const downloadPromise = page.waitForEvent('download');
  confirmNext(page, t('settings.exportConfirm'));
  await page.getByRole('button', { name: t('settings.exportData') }).click();
  const download = await downloadPromise;
  const today = new Date().toISOString().slice(0, 10);
  expect(download.suggestedFilename()).toBe(`marovi-export-${today}.json`);
  const saved = fs.readFileSync(await download.path(), 'utf8');
  expect(saved.startsWith('{\n  "')).toBe(true);
  expect(saved).not.toContain('pin_hash');
  expect(saved).not.toMatch(/access_token|refresh_token/);
  const exported = JSON.parse(saved);
  expect(Object.keys(exported).sort()).toEqual(['batches', 'operators', 'products', 'sales', 'settings']);
  expect(exported.products.map((p: { generic_name: string }) => p.generic_name)).toContain('Exported Syrup');
  expect(exported.operators.map((o: { name: string }) => o.name).sort()).toEqual(['Manager', 'Zawadi']);
  expect(exported.settings.some((s: { key: string }) => s.key === 'branch_id')).toBe(true);

  await page.getByRole('button', { name: t('settings.swahili'), exact: true }).click();
  confirmNext(page, text('sw', 'settings.clearConfirm'), false);
  await page.getByRole('button', { name: text('sw', 'settings.clearAll') }).click();
  await expect(page.getByRole('heading', { name: text('sw', 'settings.title') })).toBeVisible();
  confirmNext(page, text('sw', 'settings.clearConfirm'));
  await page.getByRole('button', { name: text('sw', 'settings.clearAll') }).click();
  await expect(page).toHaveURL(/\/onboarding/);
  // A new device: English, nobody signed in, no data.
  await expect(page.getByRole('button', { name: 'Kiswahili' })).toBeVisible();
  expect(await rpc(page, 'session.get')).toMatchObject({ isAuthenticated: false });
  expect(await rpc(page, 'app.readiness')).toMatchObject({ ready: false, hasOperators: false });
  await shot('settings-cleared-onboarding-en');
});
