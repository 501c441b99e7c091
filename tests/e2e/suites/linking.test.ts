// A fresh device signs in to an existing pharmacy account and takes one of its branches: the only
// free one, one chosen from two, one that another device holds (refused, or claimed by force).
import { test, expect } from '../harness/fixtures';
import { linkDevice, signIn, signInToAccount } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);
const kHeld = 'already has an activated POS device';

test('links to the one free branch and signs the manager in', async ({ page }) => {
  const email = uniqueEmail('one-free');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main', address: 'Sokoine Rd' }]);
  await signInToAccount(page, email);
  await expect(page.getByRole('heading', { name: t('onboarding.allSet') })).toBeVisible();
  await expect(page.getByText('Ahadi Main')).toBeVisible();
  await expect(page.getByText('Sokoine Rd')).toBeVisible();
  await page.getByRole('button', { name: t('onboarding.goToSignIn') }).click();
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await expect(page).toHaveURL(/\/$/);
});

test('offers two branches and links the chosen one', async ({ page, shot }) => {
  const email = uniqueEmail('two-free');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Kariakoo', address: 'Msimbazi St' }, { name: 'Ahadi Mbezi' }]);
  await signInToAccount(page, email);
  await expect(page.getByRole('heading', { name: t('onboarding.selectBranch') })).toBeVisible();
  await shot('onboarding-5-select-branch-en');
  await page.getByRole('button', { name: /Ahadi Mbezi/ }).click();
  await expect(page.getByRole('heading', { name: t('onboarding.allSet') })).toBeVisible();
  await expect(page.getByText('Ahadi Mbezi')).toBeVisible();
});

test('refuses the only branch when another device holds it', async ({ page, shot }) => {
  const email = uniqueEmail('one-held');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Held', held: true }]);
  await signInToAccount(page, email);
  await expect(page.getByRole('alert')).toContainText(kHeld);
  await expect(page.getByRole('heading', { name: t('onboarding.linkAdmin') })).toBeVisible();
  await expect(page.getByRole('button', { name: t('onboarding.forceClaim') })).toHaveCount(0);
  await shot('onboarding-6-link-error-en');
});

test('force-claims a held branch from the list', async ({ page, shot }) => {
  const email = uniqueEmail('two-held');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Free' }, { name: 'Ahadi Held', held: true }]);
  await signInToAccount(page, email);
  await page.getByRole('button', { name: /Ahadi Held/ }).click();
  await expect(page.getByRole('alert').first()).toContainText(kHeld);
  await expect(page.getByText(t('onboarding.branchActivated'))).toBeVisible();
  await shot('onboarding-7-force-claim-en');
  await page.getByRole('button', { name: t('onboarding.forceClaim') }).click();
  await expect(page.getByRole('heading', { name: t('onboarding.allSet') })).toBeVisible();
  await expect(page.getByText('Ahadi Held')).toBeVisible();
});

test('a linked device opens the sign-in screen, not onboarding', async ({ page }) => {
  const email = uniqueEmail('linked');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }]);
  await linkDevice(page, email);
  await page.goto(new URL('/onboarding', page.url()).toString());
  await expect(page).toHaveURL(/\/login$/);
});
