// The time from a keystroke in the inventory's search field to the updated table, in the browser.
// Not a test: it prints the figures and asserts nothing.
//
// It copies the inventory benchmark's database (20,000 listed products, 50,000 batches; run
// build/bench/marovi_inventory_bench once to make it), links the copy to its branch, starts
// marovi-pos in browser mode on it, signs an administrator in through the bridge and types into
// the search field of "/inventory" in Debian's chromium, one key at a time. A keystroke's time
// runs from its keydown to the first frame after the table changed.
//
//   node bench/inventory_search_latency.mjs [build dir] [database]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(repo, 'tests/e2e/package.json'));
const { chromium } = require('playwright');

const buildDir = path.resolve(process.argv[2] ?? path.join(repo, 'build'));
const source = path.resolve(process.argv[3] ?? path.join(buildDir, 'bench-data/inventory-100mb/marovi.db'));
const typed = 'medicine 1234';

function percentile(sorted, share) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

async function startApp(dataDir) {
  const child = spawn(path.join(buildDir, 'host/marovi-pos'), ['--serve', '127.0.0.1:0'], {
    env: { ...process.env, MAROVI_DATA_DIR: dataDir, MAROVI_CLOUD_URL: 'http://127.0.0.1:9' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /https?:\/\/\S+/.exec(out);
      if (match) resolve(match[0]);
    });
    child.once('exit', (code) => reject(new Error(`marovi-pos exited (${code}): ${out}`)));
  });
  return { child, url };
}

async function rpc(page, method, params = {}) {
  const reply = await page.evaluate(
    async ([m, p]) => (await fetch('/rpc', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ method: m, params: p }) })).json(),
    [method, params],
  );
  if (reply.error) throw new Error(`${method}: ${reply.error.message}`);
  return reply.result;
}

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'marovi-search-bench-'));
fs.chmodSync(dataDir, 0o700);
execFileSync('sqlite3', [source, `.backup '${path.join(dataDir, 'marovi.db')}'`]);
execFileSync('sqlite3', [
  path.join(dataDir, 'marovi.db'),
  `INSERT OR REPLACE INTO app_settings (key, value) VALUES ('branch_id', '"branch"'), ('centre_name', '"Bench Pharmacy"');`,
]);

const { child, url } = await startApp(dataDir);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--headless', '--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(url);
  const admin = await rpc(page, 'operators.create', { branchId: 'branch', name: 'Bench', pin: '1234', role: 'admin' });
  await rpc(page, 'session.signIn', { operatorId: admin.id, pin: '1234' });

  const readStart = Date.now();
  const read = await rpc(page, 'stock.inventory');
  console.log(`stock.inventory over /rpc: ${Date.now() - readStart} ms for ${read.products.length} products`);
  const opened = Date.now();
  await page.goto(new URL('/inventory', url).toString());
  const search = page.getByRole('searchbox');
  await page.getByText(/^20000 products/).waitFor({ timeout: 120_000 });
  await page.locator('.inventory-table tbody tr[data-index]').first().waitFor();
  const firstLoadMs = Date.now() - opened;

  await page.evaluate(() => {
    const marks = [];
    window.__searchMarks = marks;
    window.__searchStarted = 0;
    document.querySelector('input[type="search"]').addEventListener('keydown', () => (window.__searchStarted = performance.now()), true);
    new MutationObserver(() => {
      const from = window.__searchStarted;
      if (!from) return;
      window.__searchStarted = 0;
      requestAnimationFrame(() => setTimeout(() => marks.push(performance.now() - from)));
    }).observe(document.querySelector('.inventory-table tbody'), { childList: true, subtree: true, attributes: true, characterData: true });
  });

  await search.click();
  const sequence = [...typed, ...Array(typed.length).fill('Backspace')];
  // A key that leaves the shown rows as they were (every name holds "medicine") changes nothing
  // to time; it is counted apart.
  let unchanged = 0;
  for (const key of sequence) {
    const before = await page.evaluate(() => window.__searchMarks.length);
    await page.keyboard.press(key);
    try {
      await page.waitForFunction((count) => window.__searchMarks.length > count, before, { timeout: 3_000 });
    } catch {
      unchanged += 1;
      await page.evaluate(() => (window.__searchStarted = 0));
    }
  }
  const marks = (await page.evaluate(() => window.__searchMarks)).sort((a, b) => a - b);
  console.log(`inventory first load (20000 products, 50000 batches): ${firstLoadMs} ms`);
  console.log(
    `search keystroke to updated table, ${marks.length} keys: median ${percentile(marks, 0.5).toFixed(1)} ms, ` +
      `p95 ${percentile(marks, 0.95).toFixed(1)} ms, max ${marks[marks.length - 1].toFixed(1)} ms; ` +
      `${unchanged} keys left the table as it was`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
  fs.rmSync(dataDir, { recursive: true, force: true });
}
