// Takes screenshots of the built UI for a visual check: start `npx vite preview --port 4317`
// first (it answers /rpc with the development stub), then: node dev/screenshots.mjs [outDir]
import { chromium } from 'playwright-core';

const base = process.env.UI_URL ?? 'http://127.0.0.1:4317';
const outDir = process.argv[2] ?? '/tmp/marovi-ui-shots';

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
  ],
});
const outside = [];
try {
  for (const [width, height] of [[1200, 800], [800, 600], [1024, 600], [1920, 1080]]) {
    const page = await browser.newPage({ viewport: { width, height } });
    page.on('request', (request) => {
      if (!request.url().startsWith(base)) outside.push(request.url());
    });
    page.on('pageerror', (error) => console.error('page error:', error.message));
    await page.goto(`${base}/inventory?devFrame=1`);
    await page.getByRole('heading').first().waitFor();
    await page.evaluate(() => document.fonts.ready);
    for (const locale of ['en', 'sw']) {
      const switchName = locale === 'en' ? 'Switch to Kiswahili' : 'Badilisha kwenda Kiingereza';
      await page.screenshot({ path: `${outDir}/frame-${width}x${height}-${locale}.png` });
      if (width < 1024) {
        await page.getByRole('button', { name: 'Toggle navigation' }).click();
        await page.getByRole('dialog').waitFor();
        await page.screenshot({ path: `${outDir}/drawer-${width}x${height}-${locale}.png` });
        await page.keyboard.press('Escape');
      }
      await page.getByRole('button', { name: switchName }).click();
    }
    await page.close();
  }
} finally {
  await browser.close();
}
if (outside.length) {
  console.error('requests outside the app:', outside);
  process.exit(1);
}
console.log(`screenshots in ${outDir}`);
