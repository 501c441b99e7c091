// Browser mode opened without its access link: the host keeps refusing every call, and the page
// says which link is needed instead of waiting for ever.
import { test, expect } from '../harness/fixtures';

test('an address opened without the access token shows how to get the link', async ({ app, page, shot }) => {
  // As a bookmark would: the address of a screen, without the token the opening link carries.
  // Calls of the page the fixture opened may still be answered (200) after the cookie is gone,
  // so wait for the refusal itself.
  await page.context().clearCookies();
  const refused = page.waitForResponse((response) => response.url().endsWith('/rpc') && response.status() === 403);
  await page.goto(app.at('/login'));
  await refused;

  await expect(page.getByRole('heading', { name: 'This address needs its access link' })).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Anwani hii inahitaji kiungo chake cha kuingia' })).toBeVisible();
  await expect(page.getByText('Loading accounts...')).toBeHidden();
  await shot('access-refused');
});
