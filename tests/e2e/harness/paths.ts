// Where the harness finds the programs under test. MAROVI_BUILD_DIR names the CMake build folder
// (CTest sets it); the default is the repository's build/.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const buildDir = process.env.MAROVI_BUILD_DIR ?? path.join(repoRoot, 'build');
export const appBinary = process.env.MAROVI_POS_BIN ?? path.join(buildDir, 'host', 'marovi-pos');
export const artifactsDir = path.join(repoRoot, 'tests', 'e2e', 'artifacts');
