// Starts the local cloud (PostgreSQL + marovi-localcloud) in a private folder on a free port for the
// whole run, hands its URL and key to the tests through the environment, and stops it afterwards.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { appBinary, buildDir, repoRoot } from './paths';

const run = promisify(execFile);

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as net.AddressInfo;
      server.close(() => resolve(port));
    });
  });
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  if (!fs.existsSync(appBinary)) throw new Error(`marovi-pos is not built: ${appBinary}`);
  const stateDir = fs.mkdtempSync(path.join(os.tmpdir(), 'marovi-e2e-cloud-'));
  fs.chmodSync(stateDir, 0o755); // the cluster's own user must reach its folder inside
  const env = { ...process.env, MAROVI_LOCALCLOUD_DIR: path.join(stateDir, 'cloud'), MAROVI_BUILD_DIR: buildDir };
  // Tests that stop and restart the cloud, or write as the project's service, find it here.
  process.env.MAROVI_LOCALCLOUD_DIR = env.MAROVI_LOCALCLOUD_DIR;
  const script = path.join(repoRoot, 'scripts', 'localcloud');
  const { stdout } = await run(script, ['start', '--port', String(await freePort())], { env });
  for (const line of stdout.split('\n')) {
    const match = /^(MAROVI_CLOUD_URL|MAROVI_PORTAL_URL|MAROVI_CLOUD_ANON_KEY)=(.+)$/.exec(line.trim());
    if (match) process.env[match[1]] = match[2];
  }
  // The supplier command of the tests acts on this run's cloud.
  process.env.MAROVI_LOCALCLOUD_DIR = env.MAROVI_LOCALCLOUD_DIR;
  if (!process.env.MAROVI_CLOUD_URL || !process.env.MAROVI_CLOUD_ANON_KEY) {
    throw new Error(`scripts/localcloud start printed no cloud settings:\n${stdout}`);
  }
  return async () => {
    await run(script, ['stop'], { env }).catch((error) => console.error('localcloud stop failed:', error));
    fs.rmSync(stateDir, { recursive: true, force: true });
  };
}
