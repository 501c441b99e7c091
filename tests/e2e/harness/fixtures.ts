// The test fixture: `app` is a marovi-pos on a fresh data folder, started before the test and
// stopped after it; `page` opens the app's address (which sets the access cookie). `shot(name)`
// saves a screenshot under tests/e2e/artifacts/.
import fs from 'node:fs';
import path from 'node:path';

import { test as base, type Page } from '@playwright/test';

import { App } from './app';
import { artifactsDir } from './paths';

interface Fixtures {
  app: App;
  shot: (name: string) => Promise<void>;
}

export const test = base.extend<Fixtures>({
  app: async ({}, use, testInfo) => {
    const app = new App();
    await app.start();
    try {
      await use(app);
    } finally {
      await app.stop();
      if (testInfo.status !== testInfo.expectedStatus) await testInfo.attach('app.log', { body: app.logText() });
      app.remove();
    }
  },
  page: async ({ page, app }, use) => {
    await page.goto(app.url);
    await use(page);
  },
  shot: async ({ page }, use) => {
    fs.mkdirSync(artifactsDir, { recursive: true });
    await use(async (name: string) => {
      await page.screenshot({ path: path.join(artifactsDir, `${name}.png`) });
    });
  },
});

export { expect } from '@playwright/test';

/** Chooses the language of the interface from the onboarding header or the frame's top bar. */
export async function useSwahili(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Kiswahili' }).click();
  await base.expect(page.getByRole('button', { name: 'English' })).toBeVisible();
}
