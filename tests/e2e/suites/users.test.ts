// The users screen: add, edit (empty fields keep name and PIN), delete; the new operator signs in.
import { test, expect } from '../harness/fixtures';
import { linkDevice, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

test('adds, edits and deletes operators; the new one signs in', async ({ page, shot }) => {
  const email = uniqueEmail('users');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await page.getByRole('link', { name: t('nav.users') }).click();
  await expect(page.getByRole('heading', { name: t('users.title') })).toBeVisible();
  await expect(page.getByText(`1 ${t('users.count')}`)).toBeVisible();

  const add = async (name: string, pin: string, role: 'operator' | 'admin') => {
    await page.getByRole('button', { name: t('users.add') }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel(t('users.name')).fill(name);
    await dialog.getByLabel(t('users.pinMin4')).fill(pin);
    await dialog.getByLabel(t('users.role')).selectOption(role);
    await dialog.getByRole('button', { name: t('common.confirm') }).click();
    await expect(dialog).toHaveCount(0);
  };
  await add('Zawadi', '4321', 'operator');
  await add('Juma', '9999', 'admin');
  await expect(page.getByText(`3 ${t('users.count')}`)).toBeVisible();
  await shot('users-en');

  // A PIN of 3 characters keeps the dialog from being submitted.
  await page.getByRole('button', { name: `${t('users.edit')}: Zawadi` }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel(t('users.newPin')).fill('123');
  await dialog.getByRole('button', { name: t('inventory.update') }).click();
  await expect(dialog).toBeVisible();
  await shot('users-edit-en');
  // Emptied name and PIN keep both.
  await dialog.getByLabel(t('users.name')).fill('');
  await dialog.getByLabel(t('users.newPin')).fill('');
  await dialog.getByRole('button', { name: t('inventory.update') }).click();
  await expect(dialog).toHaveCount(0);
  await expect(page.getByRole('cell', { name: 'Zawadi', exact: true })).toBeVisible();

  page.once('dialog', (question) => {
    expect(question.message()).toBe(t('settings.deleteOperatorConfirm'));
    void question.accept();
  });
  await page.getByRole('button', { name: `${t('common.delete')}: Juma` }).click();
  await expect(page.getByRole('cell', { name: 'Juma', exact: true })).toHaveCount(0);
  await expect(page.getByText(`2 ${t('users.count')}`)).toBeVisible();

  await page.getByRole('button', { name: t('topbar.switch_sw') }).click();
  await expect(page.getByRole('heading', { name: text('sw', 'users.title') })).toBeVisible();
  await shot('users-sw');
  await page.getByRole('button', { name: text('sw', 'topbar.switch_en') }).click();

  await page.getByRole('button', { name: t('common.lock') }).click();
  await signIn(page, 'operator', 'Zawadi', '4321');
  await expect(page).toHaveURL(/\/pos$/);
});
