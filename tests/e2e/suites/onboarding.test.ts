// A new pharmacy, from the first start of a device to the manager signed in at the counter, in
// English and in Swahili, with a screenshot of every step.
import { test, expect } from '../harness/fixtures';
import { signIn } from '../harness/flows';
import { uniqueEmail, kPassword } from '../harness/cloud';
import { text, type Lang } from '../harness/texts';

for (const lang of ['en', 'sw'] as Lang[]) {
  test(`creates a new pharmacy account and signs the manager in (${lang})`, async ({ page, shot }) => {
    const t = (key: string) => text(lang, key);
    const pharmacy = lang === 'en' ? 'Ahadi Care Pharmacy' : 'Duka la Dawa Tumaini';
    const owner = lang === 'en' ? 'Amina Mwakyusa' : 'Baraka Juma';

    await expect(page).toHaveURL(/\/onboarding$/);
    if (lang === 'sw') {
      await page.getByRole('button', { name: 'Kiswahili' }).click();
      await expect(page.getByRole('button', { name: 'English' })).toHaveAttribute('title', 'Switch to English');
    }
    await expect(page.getByRole('heading', { name: t('onboarding.welcome') })).toBeVisible();
    await expect(page.getByText('Offline-First Architecture • Instant Local Checkout')).toBeVisible();
    await shot(`onboarding-1-welcome-${lang}`);

    await page.getByRole('button', { name: t('onboarding.createAccount') }).click();
    await expect(page.getByRole('heading', { name: t('onboarding.stepPharmacy') })).toBeVisible();
    await expect(page.getByText('Step 1 of 2')).toBeVisible();
    const cont = page.getByRole('button', { name: t('onboarding.continue') });
    await expect(cont).toBeDisabled();
    await page.getByLabel(`${t('onboarding.pharmacyName')} *`).fill(pharmacy);
    await page.getByLabel(t('onboarding.ownerName')).fill(owner);
    await page.getByLabel(`${t('onboarding.email')} *`).fill(uniqueEmail(`new-${lang}`));
    await page.getByLabel(`${t('onboarding.password')} *`).fill('12345');
    await page.getByLabel(t('onboarding.phone')).fill('0712 345 678');
    await cont.click();
    await expect(page.getByRole('alert')).toContainText('Password must be at least 6 characters.');
    await shot(`onboarding-2-register-${lang}`);

    await page.getByLabel(`${t('onboarding.password')} *`).fill(kPassword);
    await cont.click();
    await expect(page.getByText('Step 2 of 2')).toBeVisible();
    const pin = page.getByLabel(t('onboarding.managerPin'));
    await pin.pressSequentially('12a345');
    await expect(pin).toHaveValue('1234');
    await expect(page.getByText('Enter 4 numerical digits')).toBeVisible();
    await shot(`onboarding-3-manager-pin-${lang}`);

    await page.getByRole('button', { name: t('onboarding.createPharmacyBtn') }).click();
    await expect(page.getByRole('heading', { name: t('onboarding.allSet') })).toBeVisible();
    await expect(page.getByText(pharmacy)).toBeVisible();
    await expect(page.getByText(t('onboarding.branch'))).toBeVisible();
    await shot(`onboarding-4-done-${lang}`);

    await page.getByRole('button', { name: t('onboarding.goToSignIn') }).click();
    await expect(page).toHaveURL(/\/login$/);
    await expect(page.getByText(t('login.chooseRole'))).toBeVisible();
    // A new pharmacy has its manager only, so the operator tab says there is nobody yet.
    await expect(page.getByText(t('login.noProfilesHint'))).toBeVisible();
    await shot(`login-${lang}`);

    await signIn(page, 'admin', owner, '1234', lang);
    await expect(page).toHaveURL(/\/$/);
    await expect(page.getByText(owner, { exact: true })).toBeVisible();
    await shot(`dashboard-${lang}`);
  });
}
