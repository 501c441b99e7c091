// Time from a keystroke in a screen's search field to the moment the page has finished updating,
// measured in Debian's chromium against marovi-pos in browser mode on a device with a large stock
// (marovi_large_device). Prints each keystroke's time and the median and maximum.
//
//   node bench/ui/search-latency.mjs [--build build] [--route /pos]
//        [--field "Search medicines by name, brand, or barcode..."] [--text "brand 1999"]
//        [--products 20000] [--batches 50000]
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { parseArgs } from 'node:util';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
const { chromium } = createRequire(path.join(root, 'ui', 'package.json'))('playwright-core');

const { values: options } = parseArgs({
  options: {
    build: { type: 'string', default: path.join(root, 'build') },
    route: { type: 'string', default: '/pos' },
    field: { type: 'string', default: 'Search medicines by name, brand, or barcode...' },
    text: { type: 'string', default: 'brand 1999' },
    products: { type: 'string', default: '20000' },
    batches: { type: 'string', default: '50000' },
  },
});

// Waits this long without a change of the page before a keystroke's update counts as finished.
const kQuietMs = 400;

function startApp(dataDir) {
  const app = spawn(path.join(options.build, 'host', 'marovi-pos'), ['--serve', '127.0.0.1:0'], {
    env: { ...process.env, MAROVI_DATA_DIR: dataDir },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = new Promise((resolve, reject) => {
    let out = '';
    app.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /https?:\/\/\S+/.exec(out);
      if (match) resolve(match[0]);
    });
    app.once('exit', (code) => reject(new Error(`marovi-pos exited (${code})`)));
  });
  return { app, url };
}

/** Presses one key in the focused field; resolves with the milliseconds from its keydown to the
 * last change of the page before a quiet spell. */
async function timedKey(page, key) {
  await page.evaluate(() => {
    const state = { keydownAt: 0, lastChangeAt: 0 };
    window.__keyTiming = state;
    document.activeElement.addEventListener('keydown', (event) => (state.keydownAt = event.timeStamp), { once: true });
    const observer = new MutationObserver(() => requestAnimationFrame(() => (state.lastChangeAt = performance.now())));
    observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    state.observer = observer;
  });
  await page.keyboard.press(key);
  await page.waitForFunction(
    (quiet) => {
      const state = window.__keyTiming;
      const since = Math.max(state.lastChangeAt, state.keydownAt);
      return state.keydownAt > 0 && performance.now() - since > quiet;
    },
    kQuietMs,
    { polling: 50 },
  );
  return page.evaluate(() => {
    const state = window.__keyTiming;
    state.observer.disconnect();
    return Math.max(0, state.lastChangeAt - state.keydownAt);
  });
}

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'marovi-bench-device-'));
execFileSync(path.join(options.build, 'bench', 'marovi_large_device'), [dataDir, options.products, options.batches], {
  stdio: 'inherit',
});
const { app, url } = startApp(dataDir);
const browser = await chromium.launch({
  executablePath: process.env.MAROVI_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(await url);
  await page.getByRole('button', { name: 'Admin', exact: true }).click();
  await page.getByLabel('Admin Account').selectOption({ label: 'Manager' });
  await page.getByLabel('Enter PIN').fill('1234');
  await page.getByRole('button', { name: 'Sign in as Admin' }).click();
  await page.waitForURL((address) => new URL(address).pathname === '/');

  const loadStart = Date.now();
  await page.goto(new URL(options.route, await url).toString());
  const field = page.getByRole('searchbox', { name: options.field }).or(page.getByRole('textbox', { name: options.field }));
  await field.waitFor();
  await field.click();
  console.log(`screen open with its field: ${Date.now() - loadStart} ms (includes the page load)`);

  const times = [];
  for (const character of options.text) times.push([character, await timedKey(page, character === ' ' ? 'Space' : character)]);
  for (let i = 0; i < options.text.length; i++) times.push(['⌫', await timedKey(page, 'Backspace')]);
  for (const [key, ms] of times) console.log(`${key}\t${ms.toFixed(1)} ms`);
  const sorted = times.map(([, ms]) => ms).sort((a, b) => a - b);
  console.log(`keystrokes: ${sorted.length}, median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`);
} finally {
  await browser.close();
  app.kill('SIGTERM');
  fs.rmSync(dataDir, { recursive: true, force: true });
}
