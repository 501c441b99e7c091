// The frame around the screens: the language switch, the content security policy, and the
// sidebar against the drawer at narrow and wide windows.
import http from 'node:http';
import type { AddressInfo } from 'node:net';

import { test, expect } from '../harness/fixtures';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { linkDevice, signIn } from '../harness/flows';
import { text } from '../harness/texts';

test.beforeEach(async ({ page }) => {
  const email = uniqueEmail('frame');
  await seedAccount(email, 'Tumaini Pharmacy', [{ name: 'Tumaini Kariakoo' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await expect(page).toHaveURL(/\/$/);
});

test('switching the language redraws the sidebar and tooltips at once and survives a restart', async ({ page, app, shot }) => {
  const nav = page.getByRole('navigation');
  await expect(nav.getByRole('link', { name: text('en', 'nav.inventory') })).toBeVisible();
  await page.getByRole('button', { name: text('en', 'topbar.switch_sw') }).click();

  await expect(nav.getByRole('link', { name: text('sw', 'nav.inventory') })).toBeVisible();
  await expect(nav.getByRole('link', { name: text('sw', 'nav.pos') })).toBeVisible();
  await expect(page.getByRole('button', { name: text('sw', 'topbar.switch_en') })).toBeVisible();
  await expect(page.getByRole('button', { name: text('sw', 'common.lock') })).toBeVisible();
  await shot('frame-sw');

  await page.goto('about:blank');
  await app.restart();
  await page.goto(app.url);
  await expect(page.getByRole('navigation').getByRole('link', { name: text('sw', 'nav.inventory') })).toBeVisible();
  await page.getByRole('button', { name: text('sw', 'topbar.switch_en') }).click();
  await expect(page.getByRole('navigation').getByRole('link', { name: text('en', 'nav.inventory') })).toBeVisible();
});

test('a script from an origin outside the policy is refused', async ({ page }) => {
  let requests = 0;
  const server = http.createServer((_req, res) => {
    requests += 1;
    res.setHeader('Content-Type', 'text/javascript');
    res.end('window.__foreignScriptRan = true;');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  try {
    const outcome = await page.evaluate(async (src) => {
      const violation = new Promise<string>((resolve) =>
        document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), { once: true }),
      );
      const script = document.createElement('script');
      script.src = src;
      const failed = new Promise<string>((resolve) => (script.onerror = () => resolve('error')));
      document.head.appendChild(script);
      const directive = await violation;
      await failed;
      return { directive, ran: (window as unknown as { __foreignScriptRan?: boolean }).__foreignScriptRan === true };
    }, `http://127.0.0.1:${port}/foreign.js`);
    expect(outcome.directive).toBe('script-src-elem');
    expect(outcome.ran).toBe(false);
    expect(requests).toBe(0);
  } finally {
    server.close();
  }
});

test('narrow windows use the menu button and drawer, wide ones always show the sidebar', async ({ page, shot }) => {
  await page.setViewportSize({ width: 1000, height: 700 });
  const menu = page.getByRole('button', { name: 'Toggle navigation' });
  await expect(menu).toBeVisible();
  await expect(page.getByRole('navigation')).toBeHidden();
  await menu.click();
  const drawer = page.getByRole('dialog', { name: 'Marovi' });
  await expect(drawer).toBeVisible();
  await shot('frame-drawer-1000');
  await drawer.getByRole('link', { name: text('en', 'nav.inventory') }).click();
  await expect(page).toHaveURL(/\/inventory$/);
  await expect(drawer).toBeHidden();
  await menu.click();
  await expect(drawer).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(drawer).toBeHidden();

  await page.setViewportSize({ width: 1200, height: 800 });
  await expect(menu).toBeHidden();
  await expect(page.getByRole('navigation').getByRole('link', { name: text('en', 'nav.inventory') })).toBeVisible();
  await shot('frame-1200');
});
