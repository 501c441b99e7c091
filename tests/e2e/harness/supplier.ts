// Acts as a supplier on the run's local cloud through `scripts/localcloud supplier`, as a person
// at the vendor's portal would: publish offers, ask a branch for a connection, move an order.
import { execFile } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';

import { buildDir, repoRoot } from './paths';

const run = promisify(execFile);

/** Runs one supplier action; gives what it printed (an id or an order reference). */
export async function supplier(...words: string[]): Promise<string> {
  const { stdout } = await run(path.join(repoRoot, 'scripts', 'localcloud'), ['supplier', ...words], {
    env: { ...process.env, MAROVI_BUILD_DIR: buildDir },
  });
  return stdout.trim();
}
