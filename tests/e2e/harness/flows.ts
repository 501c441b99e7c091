// Steps several tests share: linking a fresh device to an existing account, signing in at the
// counter, reading an alert, and asking the core a question through the page's own bridge.
import { expect, type Page } from '@playwright/test';

import { kPassword } from './cloud';
import { text, type Lang } from './texts';

/** From the welcome step, signs in to the account; stops where the sign-in leads. */
export async function signInToAccount(page: Page, email: string, lang: Lang = 'en'): Promise<void> {
  await page.getByRole('button', { name: text(lang, 'onboarding.signInLink') }).click();
  await page.getByLabel(text(lang, 'onboarding.email')).fill(email);
  await page.getByLabel(text(lang, 'onboarding.password'), { exact: true }).fill(kPassword);
  await page.getByRole('button', { name: text(lang, 'onboarding.tabSignIn'), exact: true }).click();
}

/** Links the device to an account with one free branch and goes on to the sign-in screen. */
export async function linkDevice(page: Page, email: string): Promise<void> {
  await signInToAccount(page, email);
  await expect(page.getByRole('heading', { name: text('en', 'onboarding.allSet') })).toBeVisible();
  await page.getByRole('button', { name: text('en', 'onboarding.goToSignIn') }).click();
  await expect(page).toHaveURL(/\/login$/);
}

/** Signs in at the counter as the named operator of the role tab. */
export async function signIn(page: Page, tab: 'admin' | 'operator', name: string, pin: string, lang: Lang = 'en'): Promise<void> {
  await page.getByRole('button', { name: text(lang, tab === 'admin' ? 'login.admin' : 'login.operator'), exact: true }).click();
  await page.getByLabel(text(lang, tab === 'admin' ? 'login.adminAccount' : 'login.operatorAccount')).selectOption({ label: name });
  await page.getByLabel(text(lang, 'login.enterPinLabel')).fill(pin);
  await page.getByRole('button', { name: text(lang, tab === 'admin' ? 'login.signInAsAdmin' : 'login.signInAsOperator') }).click();
}

/**
 * Presses something that answers with an alert and gives the alert's text. The alert is accepted
 * inside the listener: an alert blocks the page, and a click that raised it quickly does not
 * return until it is gone.
 */
export async function alertOf(page: Page, press: () => Promise<void>): Promise<string> {
  const shown = new Promise<string>((resolve) => {
    page.once('dialog', (dialog) => {
      resolve(dialog.message());
      void dialog.accept();
    });
  });
  await press();
  return shown;
}

/** Calls a method of the core through /rpc, as the page does; gives its result or throws. */
export async function rpc<T = unknown>(page: Page, method: string, params: object = {}): Promise<T> {
  const reply = await page.evaluate(
    async ([m, p]) => (await fetch('/rpc', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ method: m, params: p }) })).json(),
    [method, params] as const,
  );
  if (reply.error) throw new Error(reply.error.message);
  return reply.result as T;
}

export function pathOf(page: Page): string {
  return new URL(page.url()).pathname;
}
