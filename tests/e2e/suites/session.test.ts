// The operator session at the counter: wrong PIN, what an operator may reach, Lock versus Sign
// out, and a restart while signed in.
import { test, expect } from '../harness/fixtures';
import { linkDevice, pathOf, rpc, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);
const kStaff = [
  { name: 'Manager', role: 'admin' as const, pin: kManagerPin },
  { name: 'Baraka', role: 'operator' as const, pin: '5678' },
];

test.beforeEach(async ({ page }) => {
  const email = uniqueEmail('session');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }], kStaff);
  await linkDevice(page, email);
});

test('an operator: wrong PIN refused, lands on /pos, kept from admin screens', async ({ page }) => {
  await signIn(page, 'operator', 'Baraka', '0000');
  await expect(page.getByText(t('login.invalidPin'))).toBeVisible();
  await expect(page.getByLabel(t('login.enterPinLabel'))).toHaveValue('0000');

  await page.getByLabel(t('login.enterPinLabel')).fill('5678');
  await page.getByRole('button', { name: t('login.signInAsOperator') }).click();
  await expect(page).toHaveURL(/\/pos$/);
  const nav = page.getByRole('navigation');
  await expect(nav.getByRole('link', { name: t('nav.dashboard') })).toBeVisible();
  for (const key of ['nav.reports', 'nav.users', 'nav.records', 'nav.marketplace', 'nav.orders']) {
    await expect(nav.getByRole('link', { name: t(key) })).toHaveCount(0);
  }
  await expect(page.getByText('Baraka')).toBeVisible();

  await page.goto(new URL('/reports', page.url()).toString());
  await expect.poll(() => pathOf(page)).toBe('/');
  await page.goto(new URL('/marketplace', page.url()).toString());
  await expect(page.getByRole('heading', { name: t('nav.marketplace') })).toBeVisible();
  expect(pathOf(page)).toBe('/marketplace');
});

test('Lock keeps the cloud session; Sign out ends it', async ({ page }) => {
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await expect(page).toHaveURL(/\/$/);
  await page.getByRole('button', { name: t('common.lock') }).click();
  await expect(page).toHaveURL(/\/login$/);
  expect((await rpc<{ linked: boolean }>(page, 'cloud.status')).linked).toBe(true);

  await signIn(page, 'admin', 'Manager', kManagerPin);
  await expect(page).toHaveURL(/\/$/);
  await page.getByRole('button', { name: t('settings.signOut') }).click();
  await expect(page).toHaveURL(/\/login$/);
  expect((await rpc<{ linked: boolean }>(page, 'cloud.status')).linked).toBe(false);
  expect((await rpc<{ isAuthenticated: boolean }>(page, 'session.get')).isAuthenticated).toBe(false);
});

test('a restart keeps the operator signed in', async ({ page, app }) => {
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await expect(page).toHaveURL(/\/$/);
  await page.goto('about:blank');
  await app.restart();
  await page.goto(app.url);
  await expect(page.getByText('Manager', { exact: true })).toBeVisible();
  expect(pathOf(page)).not.toBe('/login');
});
