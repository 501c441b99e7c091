// End-to-end tests: Debian's chromium drives marovi-pos in browser mode against a local cloud that
// the global setup starts on a free port. Each test starts its own app on a fresh data folder.
import { defineConfig } from '@playwright/test';

import { chromiumLaunchOptions } from './harness/browser';

export default defineConfig({
  testDir: './suites',
  timeout: 90_000,
  expect: { timeout: 15_000 },
  fullyParallel: false,
  workers: 1,
  retries: 0,
  reporter: [['list']],
  outputDir: './test-results',
  globalSetup: './harness/global-setup.ts',
  use: {
    viewport: { width: 1280, height: 800 },
    launchOptions: chromiumLaunchOptions(),
  },
});
