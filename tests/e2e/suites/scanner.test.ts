// The camera scanner at the counter: Chromium's fake camera plays a video of an EAN-13 code; the
// scan button opens the scanner, the frames are decoded (by the core where the browser has no
// BarcodeDetector) and the product lands in the cart and sells.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { test, expect } from '../harness/fixtures';
import { linkDevice, signIn } from '../harness/flows';
import { seedAccount, uniqueEmail, kManagerPin } from '../harness/cloud';
import { addStock, uniqueBarcode } from '../harness/stock';
import { chromiumLaunchOptions } from '../harness/browser';
import { ean13, writeEan13Video } from '../harness/barcode-video';
import { text } from '../harness/texts';

const t = (key: string) => text('en', key);

// The browser starts after this file is loaded, so the video exists by then.
const code = ean13(uniqueBarcode());
const video = path.join(os.tmpdir(), `marovi-e2e-camera-${code}.y4m`);
writeEan13Video(code, video);
test.afterAll(() => fs.rmSync(video, { force: true }));

test.use({
  launchOptions: chromiumLaunchOptions([
    '--use-fake-ui-for-media-stream',
    '--use-fake-device-for-media-stream',
    `--use-file-for-fake-video-capture=${video}`,
  ]),
});

test('the scan button reads the code from the camera and the product sells', async ({ page, shot }) => {
  const email = uniqueEmail('scanner');
  await seedAccount(email, 'Ahadi Care', [{ name: 'Ahadi Main' }]);
  await linkDevice(page, email);
  await signIn(page, 'admin', 'Manager', kManagerPin);
  await addStock(page, [{ genericName: 'Cetirizine', brandName: 'Zyrtec', barcode: code, salePrice: 700, quantity: 3 }]);
  await page.getByRole('link', { name: t('nav.pos'), exact: true }).click();
  await expect(page.getByRole('button', { name: /Cetirizine/ })).toBeVisible();

  await page.getByRole('button', { name: t('pos.scanBarcode'), exact: true }).click();
  const cart = page.getByRole('region', { name: t('pos.cart') });
  await expect(cart.getByLabel(`${t('common.quantity')}: Cetirizine`)).toHaveText('1');
  // The first code read closes the scanner and releases the camera.
  await expect(page.getByRole('dialog', { name: 'Scan Barcode / QR' })).toHaveCount(0);
  await expect
    .poll(() => page.evaluate(() => [...document.querySelectorAll('video')].filter((v) => v.srcObject).length))
    .toBe(0);
  await shot('pos-scanned-from-camera');

  await page.keyboard.press('F9');
  const dialog = page.getByRole('dialog', { name: t('pos.saleCompleted') });
  await expect(dialog).toContainText(/RCP-[0-9A-Z]{8}/);
  await page.keyboard.press('Enter');
  await expect(page.getByRole('button', { name: /Cetirizine/ })).toContainText('2');
});
